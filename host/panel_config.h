// FS-style panel.cfg files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct GaugePlacement {
    std::string module;  // "ins"
    std::string gauge;  // "CDU1"
    int x = 0, y = 0;
    std::optional<int> width, height;
    std::optional<std::string> parameter;  // text after the last numeric field
    int line = 0;  // where it stands in the file
};

struct WindowConfig {
    int number = 0;  // NN of [WindowNN]
    std::string title;  // from [Window Titles]
    int ident = 0;
    int widthMm = 0, heightMm = 0;  // size_mm, also the window's size in pixels
    bool visible = false;
    std::vector<GaugePlacement> gauges;  // in gaugeNN order
};

struct PanelConfig {
    std::filesystem::path file;
    std::vector<WindowConfig> windows;  // in [WindowNN] order
};

// Throws HostError "FILE:LINE: what is wrong" for malformed input.
PanelConfig readPanelConfig(const std::filesystem::path& file);
PanelConfig parsePanelConfig(const std::string& text, const std::filesystem::path& nameForErrors);

}  // namespace host
