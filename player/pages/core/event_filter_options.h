#pragma once
// The options of the two event filter pop-ups and the event-type set a click on one of them chooses.
// Bit n of a set stands for event type n.

#include <span>
#include <vector>

namespace zv::filter {

struct EventFilterOption {
    const wchar_t* control;  // the option's skin control
    const wchar_t* textKey;  // the language key of its text
    int eventType;
};

// IO alarm, video loss, urgent alarm.
std::span<const EventFilterOption> WarningOptions();
// The five G-sensor events.
std::span<const EventFilterOption> GSensorOptions();

// Every type of the options.
int FullMask(std::span<const EventFilterOption> options);
// The set after a click on option sender (the click comes before the option changes its own state, so
// the sender counts inverted); an empty set becomes the full set, so that a filter never hides all its
// types. ticked holds each option's state before the click (a missing option counts as unticked).
int MaskAfterClick(std::span<const EventFilterOption> options, const std::vector<bool>& ticked, int sender);

}  // namespace zv::filter
