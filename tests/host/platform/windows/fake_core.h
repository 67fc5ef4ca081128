#pragma once

// What the tunnel core stand-in of the Windows checks was handed. The
// stand-in is built as tarnox.dll, beside the checked executable, so the
// bridge calls it across a module boundary as it calls the real core.

#ifdef FAKE_CORE_BUILDING
#define FAKE_CORE_API __declspec(dllexport)
#else
#define FAKE_CORE_API __declspec(dllimport)
#endif

extern "C" {

// The base, working and temporary folders of the last Setup, as the
// UTF-8 texts they came in; null before any Setup.
FAKE_CORE_API const char* FakeCoreSetupBase();
FAKE_CORE_API const char* FakeCoreSetupWorking();
FAKE_CORE_API const char* FakeCoreSetupTemp();

} // extern "C"
