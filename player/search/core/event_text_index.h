#pragma once
// Which events were active at a second, for the play grid and the map: one table for the whole process,
// under its own lock. Each event is kept once, as its interval; a second is answered by the events that
// cover it, in the order they were added.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/search/core/record_event.h"

using EventTextList = std::vector<std::wstring>;

// Adds the event's name for every second from its start to its end, both included; an event that ends
// before it starts adds nothing.
void AddEventTextIndex(const KrdEventRecord& event);
// Forgets every event; each event search starts with an empty table.
void ClearEventTextIndex();
// The names of the events active at the second.
EventTextList GetEventTextListByTime(uint32_t second);
// Those names joined by "," as UTF-8 into out (outSize bytes), cut on a character boundary and
// terminated. Returns the bytes written without the terminator.
size_t GetEventTextByTime(uint32_t second, char* out, size_t outSize);
