#pragma once

#include <QWidget>
#include <functional>

// Opens `page` over the whole window of `from`, as a new page on top of the current one; it
// follows the window's size and is destroyed when closed. onClosed runs after that.
void pushPage(QWidget* from, QWidget* page, std::function<void()> onClosed = {});

// Closes the pushed page that holds `inside`: the outermost widget below the window.
void closePushedPage(QWidget* inside);
