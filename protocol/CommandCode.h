#pragma once

#include <QtGlobal>

// The command byte of a CRC frame. These five are the whole vocabulary the
// boards understand from us.
namespace CommandCode {
enum Code : quint8
{
    SetMode = 1,
    SendData = 3,
    SetBrightness = 4,
    QueryStatus = 5,
    SetAddress = 6,
};
}

// The payload byte of SetMode. The board takes a single bit per mode, while
// it reports its state as a plain number (1 day, 2 night, 3 off).
namespace ModeByte {
enum Mode : quint8
{
    ModeDay = 1,
    ModeNight = 4,
    ModeOff = 8,
};
}
