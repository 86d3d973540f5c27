// Keeps a top-level window whole on the screen: its title bar and frame, which the window
// manager adds only once the window shows, must fit the screen's available area too.
#pragma once

class QWidget;

// Once `window` shows and has its frame (or after a second without a window manager), makes it
// smaller where it is larger than the available area and moves it onto that area where it
// reaches past an edge.
void KeepFramedOnScreen(QWidget& window);
