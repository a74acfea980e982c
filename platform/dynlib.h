// Run-time library loading by name, as the modules need it.
//
// A name is given without extension ("GaugeSound"); each platform adds its
// own (".dll" on Windows, ".so" elsewhere) and searches the simulator's
// folder (the process's working directory) first.
#pragma once

namespace platform {

using LibraryHandle = void*;

// Loads the library (or takes one more reference to it); null when absent.
LibraryHandle loadLibrary(const char* name);

// Whether the library's file is in the simulator's folder: one look at the
// folder, far cheaper than a load that fails (which searches every library
// folder of the system and makes the loader allocate its error message).
bool libraryInSimulatorFolder(const char* name);

// The library when it is already loaded into the process, without taking a
// reference; null when it is not loaded.
LibraryHandle findLoadedLibrary(const char* name);

// Drops one reference taken by loadLibrary.
void releaseLibrary(LibraryHandle library);

// An exported symbol of the library, or null.
void* librarySymbol(LibraryHandle library, const char* symbol);

}  // namespace platform
