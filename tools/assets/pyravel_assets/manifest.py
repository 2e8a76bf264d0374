# Merges the per-group summaries into manifest.json, reports texture memory and checks required names.
import json
import os

from . import checks


def _merge(stamps):
    merged = {"atlases": {}, "groups": {}, "images": {}, "sounds": {}, "locale": {}}
    for path in stamps:
        with open(path) as f:
            part = json.load(f)
        if "group" in part:
            group = merged["groups"].setdefault(part["group"], {"pixelFormat": part["pixelFormat"]})
            for atlas in part["atlases"]:
                merged["atlases"][atlas["file"][: -len(".png")]] = atlas
                total = group.setdefault(atlas["quality"], {"atlases": 0, "textureBytes": 0})
                total["atlases"] += 1
                total["textureBytes"] += atlas["textureBytes"]
        for key in ("images", "sounds"):
            merged[key].update(part.get(key, {}))
        merged["locale"].update(part.get("locale", {}))
    return merged


def _report(merged):
    lines = ["texture memory per group (in the pixel format each group is loaded with):"]
    for name in sorted(merged["groups"]):
        group = merged["groups"][name]
        sizes = ", ".join("%s %.1f MiB in %d atlases" % (q, group[q]["textureBytes"] / 2 ** 20, group[q]["atlases"])
                          for q in ("hd", "sd", "any") if q in group)
        lines.append("  %-16s %-9s %s" % (name, group["pixelFormat"], sizes))
    for name, image in sorted(merged["images"].items()):
        lines.append("  %-26s %-9s %.1f MiB" % (name, image["pixelFormat"], image["textureBytes"] / 2 ** 20))
    return "\n".join(lines)


def build_manifest(stamps, out_path, required_path):
    merged = _merge(stamps)
    merged["memoryReport"] = _report(merged)
    root = os.path.dirname(out_path)
    problems = checks.check_resources(root, required_path)
    merged["problems"] = problems
    with open(out_path + ".part", "w") as out:
        json.dump(merged, out, indent=1, sort_keys=True)
    os.replace(out_path + ".part", out_path)
    print(merged["memoryReport"])
    for problem in problems:
        print("asset check: " + problem)
    return not problems
