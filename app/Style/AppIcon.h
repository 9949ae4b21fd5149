#pragma once
// The application's icon, drawn for this project (app/Resources/Icons). Its PNGs are built into the library,
// so the windows and the other programs have it without an installed icon theme. Main thread, after the
// application object exists; throws nothing.

#include <QIcon>

#include <vector>

namespace texelforge::AppIcon {

// The pixel sizes the icon is drawn at.
const std::vector<int>& sizes();

// The built-in picture of one of those sizes.
QString picturePath(int side);

// The icon as built into the program, one picture per size.
QIcon builtIn();

// The icon the desktop's theme gives the name, so a window looks as its menu entry does; the built-in
// one where the theme has none.
QIcon icon();

// The built-in picture of the one size a window shows first: the smallest drawn size of at least
// `devicePixels`. A window system is sent every size an icon has, each decoded first; a start that sets
// this one pays for one small picture.
QIcon firstIcon(int devicePixels);

// Makes firstIcon() the application's window icon as soon as its picture is decoded on another thread, so
// that the start goes on meanwhile (the first picture read also reads every image plugin's description): a
// window shown before then takes the icon when it is set. Not over the whole icon, should that come first.
void setFirstSoon(int devicePixels);

// Once a window has been painted, after what the start shows: icon() becomes the application's window
// icon.
void completeLater();

} // namespace texelforge::AppIcon
