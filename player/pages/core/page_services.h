#pragma once
// What the play windows ask of the driving-record page. The page implements it; the calls named "any
// thread" come from the play windows' workers.

#include <cstdint>
#include <string>

class DrivingRecordServices {
public:
    virtual ~DrivingRecordServices() = default;

    // Any thread: queues a copy of the 219-byte attach record and posts it to the page.
    virtual void ShowMediaAttachInfo(const std::wstring& text, const uint8_t* record) = 0;
    // Any thread: asks the operator for the video password (posted); the post's result.
    virtual int PostNeedVideoPassword(int code) = 0;
    // Any thread: the events recorded at that second, joined by ",", into buffer (at most size - 1
    // characters and a terminator); *length := the characters written. Untouched when there is none.
    virtual void GetEventTextByTime(int second, char* buffer, int size, int* length) = 0;
    // Any thread: removes the drawn track from the map.
    virtual void ClearMapHistoryLine() = 0;
    // UI thread: drops the queued attach records and the car text.
    virtual void ClearAttachRecords() = 0;
    // UI thread: selection markers of the timeline to the play cursor (on) or selection mode off.
    virtual void SetTimelineSelectMode(bool on) = 0;
    // UI thread: plays the file in window 1, alone in the grid.
    virtual void PlayOneRecordFile(std::wstring path) = 0;
};
