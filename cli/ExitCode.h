#pragma once

// What the program tells its caller through its exit status.
namespace ExitCode {
enum Code : int
{
    Success = 0,
    BoardFailed = 1,
    PortFailed = 2,
    BadUsage = 3,
    NotWritten = 4,
    BrokerFailed = 5,
};
}
