#pragma once

class QHBoxLayout;
class QPushButton;
struct AppTheme;

// How the main action of a dialog reads: a plain confirmation, or one that deletes or undoes.
enum class DialogActionKind { normal, destructive };

// The one button order and hierarchy of the app's dialogs: the row sits at the end side, the
// secondary action (Cancel) outlined and first, the main action filled and last, in the error
// colour when it is destructive.
QHBoxLayout* makeDialogActions(const AppTheme& theme, QPushButton* secondary, QPushButton* primary,
                               DialogActionKind kind = DialogActionKind::normal);
// The same row for a main action that destroys nothing, which needs no colour of its own.
QHBoxLayout* makeDialogActions(QPushButton* secondary, QPushButton* primary);
