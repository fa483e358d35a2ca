#pragma once
// Whether the algorithm test server is set up (TESTALGSERVIP, TESTALGPORT, TESTALGDEVID of the settings).
// Both read the published settings, so they may be called from any thread.

// Address and device id not empty and a port of at least 1.
bool IsTestServerConfigured();
// Any of the three set: an address, a port above 0 or a device id.
bool HasAnyTestServerSetting();
