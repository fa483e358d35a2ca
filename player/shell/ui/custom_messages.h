#pragma once
// The program's own window messages. Workers post them to the main frame's window (or to a play window or
// the timeline window) and the receiver's handler runs on the UI thread. A message that carries data
// carries it as an owned payload (zv::win::MakePayload, taken with TakeMessagePayloadAs); the others only
// say that data waits in the receiver's queue. The numbers are kept as they always were.

#include "platform/win/win_types.h"

// A new row for the record-log list (payload: std::unique_ptr<CControlUI>, the row; the list takes it).
// Main frame.
inline constexpr UINT WM_RECORDLOG_ADDROW = zv::win::WM_USER + 239;
// Media information waits in the play window's queue. The play window itself.
inline constexpr UINT WM_PLAYWND_MEDIAINFO = zv::win::WM_USER + 260;
// Progress records wait in the play grid's queue. Main frame.
inline constexpr UINT WM_PLAY_PROGRESS = zv::win::WM_USER + 261;
// An attach record waits in the driving-record page's queue. Main frame.
inline constexpr UINT WM_MEDIA_ATTACHINFO = zv::win::WM_USER + 262;
// Timeline scroll bars (wParam: the scroll action, lParam: the position). The timeline window.
inline constexpr UINT WM_TIMELINE_SCROLL = zv::win::WM_USER + 263;
// The event-type mask chosen in the G-sensor filter (payload: int). Main frame.
inline constexpr UINT WM_GSENSOR_FILTER = zv::win::WM_USER + 265;
// The event-type mask chosen in the alarm filter (payload: int). Main frame.
inline constexpr UINT WM_IOWARN_FILTER = zv::win::WM_USER + 266;
// A file to play (payload: std::wstring, the path). Main frame.
inline constexpr UINT WM_OPEN_RECORD_FILE = zv::win::WM_USER + 267;
// The backup thread has ended. Main frame.
inline constexpr UINT WM_BACKUP_FINISHED = zv::win::WM_USER + 269;
// The range asked to be combined into one video is too long. Main frame.
inline constexpr UINT WM_BACKUP_COMBINE_TIMEEXCEED = zv::win::WM_USER + 271;
// A recording needs the video password, or the one set is wrong. Main frame.
inline constexpr UINT WM_VIDEO_PASSWORD_PROMPT = zv::win::WM_USER + 272;
// The analysis page was given an invalid time. Main frame.
inline constexpr UINT WM_ANALYSIS_TIME_INVALID = zv::win::WM_USER + 273;
// The media engine has taken the play window's native window: accept drops again. The play window itself.
inline constexpr UINT WM_PLAYWND_REARM_DROP = zv::win::WM_USER + 512;
// A double click on the timeline's drawing (wParam: the picked second of the day, valid during the call).
// Its parent timeline window.
inline constexpr UINT WM_TIMELINE_DBLCLK = 2026;
