/*
 * Keeps the two fixed option tables and folds their event types into bit sets. The accessors
 * return views of static tables, which stay valid for the whole run.
 */
#include "player/pages/core/event_filter_options.h"

namespace zv::filter {
namespace {

// Row order matters: a row's index is what ticked and sender refer to in MaskAfterClick.
constexpr EventFilterOption kWarningOptions[] = {
    {L"Search_io_warn", L"Search_io_warn", 1},
    {L"Search_vloss_warn", L"Search_vloss_warn", 2},
    {L"Search_urgent_warn", L"Search_urgent_warn", 7},
};

constexpr EventFilterOption kGSensorOptions[] = {
    {L"GSensor_Option_Crash", L"Evevt_T_GSensorCrash", 5},
    {L"GSensor_Option_TurnOver", L"Evevt_T_GSensorTurnOver", 6},
    {L"GSensor_Option_SpeedUp", L"Evevt_T_GSensorSpeedUp", 14},
    {L"GSensor_Option_SpeedDown", L"Evevt_T_GSensorSpeedDown", 15},
    {L"GSensor_Option_Wheel", L"Evevt_T_GSensorWheel", 16},
};

}  // namespace

std::span<const EventFilterOption> WarningOptions() {
    return kWarningOptions;
}

std::span<const EventFilterOption> GSensorOptions() {
    return kGSensorOptions;
}

int FullMask(std::span<const EventFilterOption> options) {
    int mask = 0;
    // The warning options, types 1, 2 and 7, give 2 + 4 + 128 = 134.
    for (const EventFilterOption& option : options) mask |= 1 << option.eventType;
    return mask;
}

int MaskAfterClick(std::span<const EventFilterOption> options, const std::vector<bool>& ticked, int sender) {
    int mask = 0;
    for (size_t i = 0; i < options.size(); ++i) {
        bool on = i < ticked.size() && ticked[i];
        if (static_cast<int>(i) == sender) on = !on;
        if (on) mask |= 1 << options[i].eventType;
    }
    // Unticking the only ticked warning option leaves 0, so the result is 134 again.
    return mask != 0 ? mask : FullMask(options);
}

}  // namespace zv::filter
