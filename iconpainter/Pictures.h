#pragma once

class QPainter;

// Every picture of the program, each drawn in its own design grid: 16 units
// for the log icons and the small window icon, 32 for the tool-bar icons, 64
// for the window icon and 250 by 67 for the logo. The painter arrives scaled
// so that the grid fills the image, and antialiased; outlines come out in
// whole device pixels whatever the scale.
namespace Pictures {

void logOk(QPainter &p);
void logError(QPainter &p);
void logInfo(QPainter &p);

void send(QPainter &p);
void powerOff(QPainter &p);
void day(QPainter &p);
void night(QPainter &p);
void gear(QPainter &p);
void info(QPainter &p);
void emblem(QPainter &p);
void add(QPainter &p);
void remove(QPainter &p);

void windowIcon(QPainter &p);
void windowIconSmall(QPainter &p);
void logo(QPainter &p);

} // namespace Pictures
