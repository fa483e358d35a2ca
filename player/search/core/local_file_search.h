#pragma once
// Recordings in folders the operator chose that are not a copy of a recorder disk: the uploads a server
// keeps by device and date folder, and the client program's download folder of one device. Recordings are
// known by their folders and the fields of their names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "searchlib/include/zvsearch.h"

class CLocalFileSearch {
public:
    static constexpr int kMaxClientFiles = 20000;

    CLocalFileSearch() = default;

    // recordType: 31 every file, 4 alarm files only, anything else none. channelMask: bit n = channel n + 1.
    void SetSearchCondition(int recordType, int channelMask);
    // The folder holds "INDEX00.bin", "INDEX01.bin" and "ZIVAZAD" (any kind of entry, any case).
    static bool IsRecorderDiskFolder(const std::wstring& folder);

    // Uploaded files: the chosen folder as a date folder, a device folder, or a folder of device folders,
    // the first attempt that finds files winning. folder becomes the root that holds the device folders.
    int SearchFtpFileByManyTimeInVector(std::wstring& folder, std::vector<RecFileInfo>& records);
    // Client downloads: the files of the chosen folder, at most capacity, latest start first.
    int SearchZVClientDownloadFile(const std::wstring& folder, RecFileInfo* records, int capacity);

    void FindFtpFileInFolderInVector(const std::wstring& folder, int level,
                                     std::vector<RecFileInfo>& records);
    void FindZVClientFileInFolder(const std::wstring& folder, RecFileInfo* records);
    bool AddFtpFileToMap(const std::wstring& folder, const std::wstring& fileName,
                         std::vector<RecFileInfo>& records);
    bool AddZVClientFileToMap(const std::wstring& folder, const std::wstring& fileName, RecFileInfo* records);

    static bool GetFileInfoByFileName(const std::wstring& dateFolder, const std::wstring& fileName,
                                      RecFileInfo& record, bool& alarm);
    static bool GetZVClientFileInfoByFileName(const std::wstring& fileName, RecFileInfo& record, bool& alarm);
    // "year-month-day" with month 1-12 and day 1-31.
    static bool IsDateFolderName(const std::wstring& name);
    // Splits at the last "/": false when there is none.
    static bool SplitPathAtLastBackslash(const std::wstring& path, std::wstring& folder, std::wstring& last);
    // Seconds of the date folder's day and the time of day "HHMMSS"; 0 when either is no valid time.
    static uint32_t MakeTimeFromDateFolder(const std::wstring& dateFolder, const std::wstring& timeOfDay);
    // Seconds of "YYYYMMDD" and "HHMMSS"; 0 when they are no valid time.
    static uint32_t MakeTimeFromDateText(const std::wstring& date, const std::wstring& timeOfDay);
    // Latest start first; records of equal starts keep their order.
    static void SortByStartLatestFirst(RecFileInfo* records, int count);

    int Count() const { return m_nCount; }

private:
    // The device folder's name as the record's car_num: code page 936, at most 14 bytes.
    bool SetDeviceName(RecFileInfo& record, const std::wstring& device);
    bool AcceptsType(bool alarm) const;
    bool AcceptsChannel(int channel) const;

    int m_nCapacity = 0;
    int m_nCount = 0;
    int m_nRecordType = 0;
    int m_nChannelMask = 0;
    std::wstring m_strChannelList;
    std::wstring m_strLastDevice;
    std::optional<std::string> m_lastDeviceText;
};
