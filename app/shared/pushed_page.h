#pragma once

#include <QWidget>
#include <functional>

// Opens `page` over the whole window of `from`, as a new page on top of the current one; it
// follows the window's size, Escape closes it, and it is destroyed when closed. onClosed runs
// after that.
void pushPage(QWidget* from, QWidget* page, std::function<void()> onClosed = {});

// Closes the pushed page that holds `inside`: the outermost widget below the window.
void closePushedPage(QWidget* inside);

// Closes every page pushed over the window and every dialog and menu open in it: for the end
// of a session, after which nothing that belonged to it may stay on screen.
void closeEveryPushedPageAndDialog(QWidget* window);
