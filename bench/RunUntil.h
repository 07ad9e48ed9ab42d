#pragma once

#include <functional>

// Lets events run until `done` or `ms` are over, looking every `tickMs`;
// whether `done` at the end. The tick is the bench's to choose: well below
// the figures it measures.
bool runUntil(const std::function<bool()> &done, int ms, int tickMs);
