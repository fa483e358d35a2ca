#pragma once
// The device-log search of a folder the operator picks.
class CSearchRecordFile;

// Asks for a folder ("Record_Label_SelDir") and files the "log.bin" in it; false when cancelled, with nothing
// changed. UI thread only.
bool SearchDeviceLogInFolder(CSearchRecordFile& search);
