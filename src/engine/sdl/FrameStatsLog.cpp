// FrameStatsLog: JSON lines per frame and the closing summary with the missing-lookup counts.
#include "engine/sdl/FrameStatsLog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstring>

#include "engine/base/MissingLookups.h"

namespace engine {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Both toJson() and summaryJson() go through here, so a frame line and the summary's busiestFrame
// have the same keys in the same order. It writes one whole object, so the writer must be at a
// place where a value may stand.
void _writeFrame(JsonWriter& writer, const FrameStatsLog::Frame& frame) {
    writer.StartObject();
    writer.Key("frame");
    writer.Int(frame.frame);
    writer.Key("scene");
    writer.String(frame.scene.c_str(), rapidjson::SizeType(frame.scene.size()));
    writer.Key("drawCalls");
    writer.Uint64(frame.drawCalls);
    writer.Key("quads");
    writer.Uint64(frame.quads);
    writer.Key("textureSwitches");
    writer.Uint64(frame.textureSwitches);
    writer.Key("updateMicros");
    writer.Int64(frame.updateMicros);
    writer.Key("drawMicros");
    writer.Int64(frame.drawMicros);
    writer.EndObject();
}

}  // namespace

bool FrameStatsLog::open(const std::string& path, std::string& error) {
    _file.reset(std::fopen(path.c_str(), "w"));
    if (!_file) {
        error = "cannot write frame statistics to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void FrameStatsLog::add(const Frame& frame) {
    if (!_file) return;
    ++_frames;
    // The first frame is taken unconditionally: with no draw calls and no quads it would not beat
    // the default _busiest, and its number and scene would be lost. On a full tie the earlier
    // frame stays: after 40 calls and 200 quads, 40 and 210 replaces it, 40 and 200 does not.
    if (_frames == 1 || frame.drawCalls > _busiest.drawCalls ||
        (frame.drawCalls == _busiest.drawCalls && frame.quads > _busiest.quads)) {
        _busiest = frame;
    }
    const std::string line = toJson(frame) + "\n";
    // A failed write does not stop the run; it is remembered here and reported by close().
    if (std::fputs(line.c_str(), _file.get()) == EOF) _failed = true;
}

bool FrameStatsLog::close() {
    if (!_file) return true;
    const std::string line = summaryJson() + "\n";
    // The summary is attempted even when an earlier line failed, because _failed is tested last.
    bool written = std::fputs(line.c_str(), _file.get()) != EOF && !_failed;
    // release() gives up ownership, so FileCloser does not close the file a second time. fclose()
    // stands first in the condition so that it runs whatever happened before, and it flushes
    // buffered output, so a full disk may show up only here.
    written = std::fclose(_file.release()) == 0 && written;
    return written;
}

std::string FrameStatsLog::toJson(const Frame& frame) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    _writeFrame(writer, frame);
    return buffer.GetString();
}

std::string FrameStatsLog::summaryJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("summary");
    writer.StartObject();
    writer.Key("frames");
    writer.Int(_frames);
    writer.Key("busiestFrame");
    _writeFrame(writer, _busiest);
    writer.Key("missingLookups");
    writer.StartObject();
    // Walks the kinds by number, so the values of Kind must run from 0 to NUM_KINDS - 1 without
    // gaps.
    for (size_t kind = 0; kind < MissingLookups::NUM_KINDS; ++kind) {
        writer.Key(MissingLookups::nameOf(static_cast<MissingLookups::Kind>(kind)));
        writer.Int(MissingLookups::get(static_cast<MissingLookups::Kind>(kind)));
    }
    writer.EndObject();
    writer.EndObject();
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace engine
