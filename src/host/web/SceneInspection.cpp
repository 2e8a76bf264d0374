// The running scene as data for the page's tests and for bug reports, as --dump-scene-at gives it
// on the desktop, with where each node lies on the page.
#include <emscripten.h>

#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SceneSnapshot.h"
#include "host/web/PageGeometry.h"

extern "C" {

// {"scene": the snapshot as on the desktop, "page": [[x, y, w, h] in CSS pixels, one per node]};
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_scene_json() {
    static std::string json;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) return "null";
    const engine::SceneSnapshot snapshot = engine::SceneSnapshot::take(scene);
    json = "{\"scene\": " + snapshot.toJson(0) + ", \"page\": [";
    bool first = true;
    for (const engine::NodeSnapshot& node : snapshot.getNodes()) {
        const engine::Rect page = toPage(node.bounds);
        json += (first ? "[" : ", [") + std::to_string(page.origin.x) + ", " + std::to_string(page.origin.y) +
                ", " + std::to_string(page.size.width) + ", " + std::to_string(page.size.height) + "]";
        first = false;
    }
    json += "]}";
    return json.c_str();
}

}  // extern "C"
