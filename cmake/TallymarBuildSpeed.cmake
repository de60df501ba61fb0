# Build speed: a compiler cache when one is installed, and precompiled headers of the external
# libraries (Qt, the standard library, GoogleTest) for every library and program of the tree.
# Only external headers go in: our own change often, and one in a precompiled header would
# rebuild every file of its target.

# ccache, with paths taken relative to the source tree and the build folder left out of the
# key, so that a second clone or worktree of the project hits the cache of the first.
find_program(TALLYMAR_CCACHE ccache)
option(TALLYMAR_USE_CCACHE "Compile through ccache when it is installed" ON)
if(TALLYMAR_USE_CCACHE AND TALLYMAR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(tallymar_ccache_launcher env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${TALLYMAR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tallymar_ccache_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${tallymar_ccache_launcher})
endif()

# A target's moc step waits only for its own sources, not for every library it links to be
# built: the default would hold the compiling of each library, and of every test program,
# until the libraries below it are linked, leaving most cores idle at each step.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

option(TALLYMAR_USE_PCH "Precompile the external headers of each target" ON)

set(TALLYMAR_PCH_CORE
  <algorithm> <array> <atomic> <chrono> <cmath> <coroutine> <cstdint> <exception> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <tuple> <type_traits> <unordered_map>
  <utility> <variant> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo>
  <QFuture> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMetaObject> <QObject>
  <QPointer> <QPromise> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUuid>
  <QVariant>)
set(TALLYMAR_PCH_GUI <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QPainter>
  <QPainterPath> <QPixmap>)
set(TALLYMAR_PCH_WIDGETS
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPlainTextEdit> <QPushButton> <QScrollArea> <QStackedWidget> <QToolButton> <QVBoxLayout>
  <QWidget>)
set(TALLYMAR_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <QSignalSpy> <QTest>)

# tallymar_precompile(<target> <kind>): kind is core, gui, widgets, core_test, gui_test or
# widgets_test, the most the target's own links allow. A precompiled header costs about as
# much as thirty seconds of compiling, so the many small test and benchmark programs share
# one of a support library (tallymar_reuse_precompiled) instead of making their own.
function(tallymar_precompile target kind)
  if(NOT TALLYMAR_USE_PCH)
    return()
  endif()
  set(headers ${TALLYMAR_PCH_CORE})
  if(kind MATCHES "^(gui|widgets)")
    list(APPEND headers ${TALLYMAR_PCH_GUI})
  endif()
  if(kind MATCHES "^widgets")
    list(APPEND headers ${TALLYMAR_PCH_WIDGETS})
  endif()
  if(kind MATCHES "_test$")
    list(APPEND headers ${TALLYMAR_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# tallymar_reuse_precompiled(<target> <owner>): the owner's precompiled header, which must be of
# a kind the target's links allow.
function(tallymar_reuse_precompiled target owner)
  if(TALLYMAR_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
