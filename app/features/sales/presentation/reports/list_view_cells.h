#pragma once

#include <QSize>

class QListView;

// A list view laid out as one column of cards, or as a grid of two: the history's timeline
// and the report rows share it.

// The width of one cell of `columns` (1 or 2) in `list`. A wrapping list lays its rows out in
// its whole inner width less the style's scroll bar extent, whether a bar shows or not (and
// the style sheet's bar is narrower than that): two cells must fit in that width, a hair
// under half of it. One column takes the viewport's width.
int listCellWidth(const QListView* list, int columns);

// Lays `list` out in cells of `cell`: a wrapping flow for two columns, a plain column for one.
// The delegate must already answer the new size.
void layOutListCells(QListView* list, int columns, QSize cell);

// Below the width of two panes the page scrolls as one column with the list's rows in it: the
// list is then as tall as its rows and shows no scroll bar of its own (`withPage`). Beside the
// filter pane it scrolls by itself again. Its height follows its rows and cells from then on.
void setListScrollsWithPage(QListView* list, bool withPage);
