/*
 * Implements the host's system services for Windows: libraries and gauge modules through
 * LoadLibraryEx, their bitmaps rebuilt from resources into BMP files, file copies through
 * CopyFileW, and other programs through CreateProcess. startProgram quotes the arguments into one
 * command line with appendQuoted, builds an environment block only when changes are asked for, and
 * gives the child inheritable handles to the output file and NUL. It returns the process handle,
 * which runProgram waits on with a timeout and RunningProgram terminates when the object ends,
 * each closing it afterwards.
 */
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host_error.h"
#include "host/system/system.h"

namespace host::system {
namespace {

namespace fs = std::filesystem;

std::string lastErrorText() {
    // GetLastError is read first, before any other call can replace the code; FormatMessage ends
    // its text with a line break, which is trimmed below, and a code with no system message still
    // reads as 'error (N)'.
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string message(text, n);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return (message.empty() ? std::string("error") : message) + " (" + std::to_string(code) + ")";
}

// One word of a command line as the C runtime of the started program splits
// it again (backslashes are literal except before a quote).
void appendQuoted(std::string& line, const std::string& word) {
    // A word with no blank, tab, newline, vertical tab or quote goes in as it is; an empty word is
    // quoted so that it still counts as one argument.
    if (!line.empty()) line += ' ';
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += word;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the quote itself; elsewhere
        // they stay as they are.
        if (c == '"') line.append(backslashes * 2 + 1, '\\');
        else line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

void put16(std::vector<unsigned char>& out, std::size_t at, uint32_t v) {
    out[at] = static_cast<unsigned char>(v);
    out[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(std::vector<unsigned char>& out, std::size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// Reads a little-endian 32-bit field, as BMP fields are; the top byte is widened to uint32_t
// before its shift so it does not shift into the sign of an int.
uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::string libraryFileName(const std::string& name) { return name + ".dll"; }

std::string moduleFileName(const std::string& name) { return name + ".gau"; }

void* openLibrary(const fs::path& file, std::string* error) {
    // The module's own folder is searched for what it loads in turn.
    HMODULE library = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) *error = lastErrorText();
    return library;
}

void* librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// A BITMAP resource is the BMP file without its 14-byte file header: the
// header is put back in front, pointing past the info header, the colour
// masks and the palette to the pixels.
bool libraryBitmap(void* library, int id, std::vector<unsigned char>* bmp) {
    HMODULE module = static_cast<HMODULE>(library);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* dib = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = SizeofResource(module, found);
    // At least 16 bytes are needed to read the header size and the bit count at offsets 14 and 15.
    if (dib == nullptr || size < 16) return false;
    const uint32_t headerSize = get32(dib);
    // The first field is the header's own size; a header larger than the resource cannot be
    // complete.
    if (headerSize < 16 || headerSize > size) return false;
    uint32_t extra = 0;
    // Only headers of 40 bytes or more carry the compression and colours-used fields read at
    // offsets 16 and 32.
    if (headerSize >= 40) {
        const unsigned bitCount = dib[14] | dib[15] << 8;
        const uint32_t compression = get32(dib + 16);
        const uint32_t colorsUsed = get32(dib + 32);
        // With the 40-byte header, BI_BITFIELDS puts three 4-byte colour masks after it; larger
        // headers hold their masks inside.
        if (headerSize == 40 && compression == 3 /* BI_BITFIELDS */) extra += 12;
        // The palette has colorsUsed entries, or 2 to the bit count when that is 0 and there are 8
        // bits or fewer, 4 bytes each; for example, an 8-bit image with a 40-byte header and
        // colorsUsed 0 has 256 entries, so its pixels start at 14 + 40 + 1024 = 1078, and a 24-bit
        // one starts at 54.
        const uint32_t colors = colorsUsed != 0 ? colorsUsed : bitCount <= 8 ? 1u << bitCount : 0;
        extra += colors * 4;
    }
    constexpr uint32_t kFileHeader = 14;
    // Zero-filled so the reserved words at offsets 6 to 9 stay 0.
    bmp->assign(kFileHeader + size, 0);
    (*bmp)[0] = 'B';
    (*bmp)[1] = 'M';
    // The file size at offset 2 and, at offset 10, where the pixels begin.
    put32(*bmp, 2, kFileHeader + size);
    put32(*bmp, 10, kFileHeader + headerSize + extra);
    std::memcpy(bmp->data() + kFileHeader, dib, size);
    return true;
}

// The C++ library's copy_file of this compiler refuses to replace an
// existing file on Windows ("File exists"); the system's copy replaces it.
void copyFileReplacing(const fs::path& from, const fs::path& to) {
    // FALSE lets the copy overwrite an existing `to`.
    if (CopyFileW(from.c_str(), to.c_str(), FALSE) == 0)
        throw HostError("cannot copy " + from.string() + " to " + to.string() + ": " + lastErrorText());
}

fs::path programFolder() {
    wchar_t path[32768];
    const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    // A return equal to the buffer's size means the name was cut short.
    if (n == 0 || n >= sizeof path / sizeof path[0])
        throw HostError("cannot find the folder of this program: " + lastErrorText());
    return fs::path(std::wstring(path, n)).parent_path();
}

fs::path programFile(const fs::path& folder, const std::string& name) { return folder / (name + ".exe"); }

namespace {

// This process's environment with `changes` (NAME=VALUE) put in, as the
// block CreateProcess takes (each entry ended by a NUL, the block by one
// more).
std::string environmentBlock(const std::vector<std::string>& changes) {
    std::string block;
    for (const std::string& c : changes) block += c + '\0';
    char* current = GetEnvironmentStringsA();
    for (const char* e = current; e != nullptr && *e != '\0'; e += std::strlen(e) + 1) {
        const std::string entry = e;
        // The search for '=' starts at the second character because Windows keeps entries, such as
        // the per-drive current folders, whose names start with '='; names are compared without
        // regard to case, as Windows treats them.
        const std::string name = entry.substr(0, entry.find('=', 1) + 1);
        bool replaced = false;
        for (const std::string& c : changes) replaced = replaced || _strnicmp(c.c_str(), name.c_str(), name.size()) == 0;
        if (!replaced) block += entry + '\0';
    }
    if (current != nullptr) FreeEnvironmentStringsA(current);
    return block + '\0';
}

// Starts `program` with its standard output and error written to `output`
// and nothing on its standard input; the process's handle.
HANDLE startProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output,
                    const ProgramSetting& setting = {}) {
    std::error_code ec;
    if (!fs::is_regular_file(program, ec)) throw HostError("no program " + program.string());
    std::string line;
    appendQuoted(line, program.string());
    for (const std::string& a : arguments) appendQuoted(line, a);

    // The handles are made inheritable, and bInheritHandles is TRUE below, so the child receives
    // the output file and NUL as its standard streams.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // CREATE_ALWAYS empties a file left by an earlier run; FILE_SHARE_READ lets others read the
    // output while the child writes it.
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) throw HostError("cannot create " + output.string() + ": " + lastErrorText());
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION child = {};
    const std::string applicationName = program.string();
    // Without changes no block is built, and the null environment passed then makes the child
    // inherit this process's environment.
    std::string environment = setting.environment.empty() ? std::string() : environmentBlock(setting.environment);
    const std::string folder = setting.folder.string();
    const BOOL started = CreateProcessA(applicationName.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        environment.empty() ? nullptr : environment.data(),
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &child);
    // The error text is taken before CloseHandle, which could replace the last error.
    const std::string startError = started ? std::string() : lastErrorText();
    // The child holds its own copies of the inherited handles, so the parent's copies are closed
    // whether or not it started.
    CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (!started) throw HostError("cannot start " + program.string() + ": " + startError);
    // Only the process handle is returned; the caller owns it and must close it.
    CloseHandle(child.hThread);
    return child.hProcess;
}

}  // namespace

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& arguments,
                               const fs::path& output)
    : process_(reinterpret_cast<std::intptr_t>(startProgram(program, arguments, output))) {}

RunningProgram::~RunningProgram() {
    const auto child = reinterpret_cast<HANDLE>(process_);
    // TerminateProcess ends the child at once with exit code 1, and the wait makes sure it has
    // gone before its handle is closed.
    TerminateProcess(child, 1);
    WaitForSingleObject(child, INFINITE);
    CloseHandle(child);
}

fs::path findProgram(const std::string& name) {
    char found[MAX_PATH];
    const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, nullptr);
    // A length of MAX_PATH or more is the size the name would need, so that case returns empty
    // like no match.
    return length > 0 && length < MAX_PATH ? fs::path(std::string(found, length)) : fs::path();
}

int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output,
               int timeoutSeconds, const ProgramSetting& setting) {
    PROCESS_INFORMATION child = {};
    child.hProcess = startProgram(program, arguments, output, setting);

    // Any result other than the process ending in time, whether a timeout or a failed wait, ends
    // with the child terminated and a HostError.
    const DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        throw HostError(program.filename().string() + " did not end within " + std::to_string(timeoutSeconds) + " s");
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    return static_cast<int>(status);
}

bool setEnvironment(const std::string& name, const std::string& value) {
    // An empty value would remove the variable; the runtime's copy and the
    // process's are both set.
    if (value.empty()) return SetEnvironmentVariableA(name.c_str(), "") != 0;
    return _putenv_s(name.c_str(), value.c_str()) == 0;
}

// An empty value given to _putenv_s removes the variable from both the runtime's copy and the
// process's environment.
void unsetEnvironment(const std::string& name) { _putenv_s(name.c_str(), ""); }

std::tm utcTime(std::time_t seconds) {
    std::tm tm{};
    // Microsoft's gmtime_s takes the tm first and the time second.
    gmtime_s(&tm, &seconds);
    return tm;
}

}  // namespace host::system
