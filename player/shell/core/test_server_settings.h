#pragma once
// The algorithm test server's settings (TESTALGSERVIP, TESTALGPORT, TESTALGDEVID, SaveFilePath) as the link
// takes them. All read the published settings, so they may be called from any thread.

#include "player/algolink/core/test_server_settings.h"

// The current settings' snapshot for the link.
zv::algolink::TestServerSettings CurrentTestServerSettings();
// Address and device id not empty and a port of at least 1.
bool IsTestServerConfigured();
// Any of the three set: an address, a port above 0 or a device id.
bool HasAnyTestServerSetting();
