// FrameStatsLog: one JSON line of drawing and timing figures per frame, and a summary at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace engine {

// What a frame took: the update (scheduler, actions, scene changes) and the drawing, which runs
// from the clear through the scene graph and the last batch to the present included.
struct FrameTimes {
    int64_t updateMicros = 0;
    int64_t drawMicros = 0;
};

// Written by --stats FILE: what each frame cost, so a slow or wasteful scene shows up in numbers,
// and at the end how many sprite frames, textures, sounds and texts were asked for and missing.
class FrameStatsLog {
public:
    struct Frame {
        int frame = 0;
        std::string scene;
        size_t drawCalls = 0;
        size_t quads = 0;
        size_t textureSwitches = 0;
        int64_t updateMicros = 0;
        int64_t drawMicros = 0;
    };

    // Opens (truncates) the file; false with a message when it cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return _file != nullptr; }
    void add(const Frame& frame);
    // Writes the summary line and closes the file; false when any line did not reach it.
    bool close();

    // {"frame", "scene", "drawCalls", "quads", "textureSwitches", "updateMicros", "drawMicros"}
    static std::string toJson(const Frame& frame);
    // {"summary": {"frames", "busiestFrame": {…}, "missingLookups": {"spriteFrames", "textures",
    // "sounds", "localeKeys"}}}; the busiest frame has the most draw calls (then quads).
    std::string summaryJson() const;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> _file;
    int _frames = 0;
    Frame _busiest;
    bool _failed = false;
};

}  // namespace engine
