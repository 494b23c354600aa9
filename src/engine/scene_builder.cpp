/*
 * Turns parsed scene and template JSON into trees of GameObjects, stopping at the first problem
 * with a message that names the file and the object. Objects are built depth first: a template
 * instance starts from a tree made by a nested builder, its own keys are laid over that, and
 * children go through the same recursion. While values are read, where_ tracks the current spot,
 * and references to other objects are queued in pending_ through resolve_later. They are bound
 * once the whole tree stands, so a field can point at an object that comes later in the file.
 */
#include "engine/scene_builder.h"

#include <set>

namespace cadence {

namespace {
const std::set<std::string> kObjectKeys = {"name",  "tag",        "layer",    "active",  "position",
                                           "rotation", "scale",   "components", "children", "template"};
constexpr int kMaxTemplateDepth = 16;
}  // namespace

// On failure out keeps its old value, because the parser throws before the assignment happens.
bool SceneBuilder::parse(const std::string& text, const std::string& file, nlohmann::json& out, std::string& error) {
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message carries the line and column.
    std::string what = e.what();
    // The library's text opens with a bracketed exception id; cutting up to "parse error" drops it
    // and keeps the position.
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    error = file + ": malformed JSON: " + what;
    return false;
  }
}

// Keeps the first error, so a later failure cannot replace it. The constant false lets callers
// write "return fail(...)". File "a.json", where "Root/Arm" and what "bad" give "a.json: Root/Arm:
// bad"; an empty where is left out.
bool SceneBuilder::fail(const std::string& where, const std::string& what) {
  if (error_.empty()) error_ = file_ + ": " + (where.empty() ? "" : where + ": ") + what;
  return false;
}

void SceneBuilder::resolve_later(std::string path, std::function<std::string(GameObject&)> bind) {
  // where_ is copied now, since it will have moved on to other values by the time the path is
  // looked up.
  pending_.push_back({std::move(path), std::move(bind), where_});
}

bool SceneBuilder::build_scene(const nlohmann::json& doc, std::vector<std::unique_ptr<GameObject>>& out) {
  if (!doc.is_object()) return fail("", "a scene file holds an object with an \"objects\" list");
  for (const auto& [key, value] : doc.items())
    if (key != "objects") return fail("", "unknown key '" + key + "' (a scene file holds \"objects\")");
  // A missing list counts as an empty one, so "{}" builds a scene with no objects.
  const auto& list = doc.value("objects", nlohmann::json::array());
  if (!list.is_array()) return fail("", "\"objects\" must be a list");
  std::vector<std::unique_ptr<GameObject>> built;
  for (const auto& j : list) {
    auto o = build_object(j, "");
    if (!o) return false;
    built.push_back(std::move(o));
  }
  std::vector<GameObject*> top;
  for (auto& o : built) top.push_back(o.get());
  // Paths are resolved against all top-level objects together, so one object can refer to
  // another's subtree. out is replaced after this succeeds; on an error the caller's list is
  // unchanged.
  if (!resolve_all(top)) return false;
  out = std::move(built);
  return true;
}

// The root is the sole top-level object here, so paths inside a template begin with the root's own
// name, as in "Root/Arm".
std::unique_ptr<GameObject> SceneBuilder::build_template(const nlohmann::json& object) {
  auto root = build_object(object, "");
  if (!root) return nullptr;
  if (!resolve_all({root.get()})) return nullptr;
  return root;
}

// Returns null on failure, with the message already recorded. An empty parent_path marks a
// top-level object.
std::unique_ptr<GameObject> SceneBuilder::build_object(const nlohmann::json& j, const std::string& parent_path) {
  if (!j.is_object()) {
    fail(parent_path, "an object description must be a JSON object, got " + json_kind(j));
    return nullptr;
  }
  // Checked before it is read: reading a name that is not text would throw out of the loader.
  if (j.contains("name") && !j["name"].is_string()) {
    fail(parent_path, "\"name\" must be a string");
    return nullptr;
  }
  std::string name = j.value("name", std::string());
  std::unique_ptr<GameObject> o;
  std::string path = parent_path.empty() ? name : parent_path + "/" + name;

  if (j.contains("template")) {
    // An instance of a template, with its own placement and overrides.
    if (!j["template"].is_string()) {
      fail(path, "\"template\" must be a resource path");
      return nullptr;
    }
    if (name.empty()) {
      // Until the template is read and names the copy, messages call it by the template's own name.
      std::string tp = j["template"].get<std::string>();
      // "props/crate.json" is shown as "crate.json". Without a separator find_last_of gives npos,
      // and npos + 1 wraps to 0, which keeps the whole string.
      std::string shown = tp.substr(tp.find_last_of("/\\") + 1);
      path = parent_path.empty() ? shown : parent_path + "/" + shown;
    }
    // The outermost builder has depth 0 and each nested one adds 1, so 16 levels build and the
    // 17th is refused. This ends the recursion of a template that includes itself.
    if (depth_ >= kMaxTemplateDepth) {
      fail(path, "templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep (one includes itself?)");
      return nullptr;
    }
    std::string why;
    auto t = resources_.load<Template>(j["template"].get<std::string>(), &why);
    if (!t) {
      fail(path, why);
      return nullptr;
    }
    // The nested builder has its own file name, error and pending list. The template's references
    // are therefore bound inside its own tree, before the instance's name, overrides and extra
    // children are applied, and renaming an instance does not break them.
    SceneBuilder inner(resources_, t->file);
    inner.depth_ = depth_ + 1;
    o = inner.build_template(*t->object);
    if (!o) {
      fail(path, "in template '" + t.path() + "': " + inner.error());
      return nullptr;
    }
    if (name.empty()) {
      name = o->name;
      path = parent_path.empty() ? name : parent_path + "/" + name;
    }
  } else {
    if (!j.contains("name")) {
      fail(parent_path.empty() ? "(top level)" : parent_path, "an object needs a \"name\"");
      return nullptr;
    }
    o = std::make_unique<GameObject>();
  }
  o->name = name;

  // A misspelt key is an error, not silently ignored.
  for (const auto& [key, value] : j.items())
    if (!kObjectKeys.contains(key)) {
      fail(path, "unknown key '" + key + "'");
      return nullptr;
    }
  // From here on a key that is absent leaves the object as it is, so an instance keeps its
  // template's value.
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return fail(path, "\"tag\" must be a string"), nullptr;
    o->tag = j["tag"].get<std::string>();
  }
  if (j.contains("layer")) {
    const auto& l = j["layer"];
    // The integer test comes first, so 3.0 is refused instead of being converted.
    if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31)
      return fail(path, "\"layer\" must be an integer from 0 to 31"), nullptr;
    o->layer = l.get<int>();
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return fail(path, "\"active\" must be true or false"), nullptr;
    o->active_self_ = j["active"].get<bool>();
  }
  // The path is final by now, and the readers below get this builder as their context, so anything
  // they queue is reported under this object.
  where_ = path;
  if (j.contains("position")) {
    Vec3 p;
    if (auto e = FieldCodec<Vec3>::read(p, j["position"], *this); !e.empty()) return fail(path, "position: " + e), nullptr;
    o->transform().set_local_position(p);
  }
  if (j.contains("rotation")) {
    Quat q;
    if (auto e = FieldCodec<Quat>::read(q, j["rotation"], *this); !e.empty()) return fail(path, "rotation: " + e), nullptr;
    o->transform().set_local_rotation(q);
  }
  if (j.contains("scale")) {
    Vec3 s;
    if (auto e = FieldCodec<Vec3>::read(s, j["scale"], *this); !e.empty()) return fail(path, "scale: " + e), nullptr;
    o->transform().set_local_scale(s);
  }
  if (j.contains("components") && !apply_components(*o, j["components"], path, j.contains("template")))
    return nullptr;
  if (j.contains("children")) {
    if (!j["children"].is_array()) return fail(path, "\"children\" must be a list"), nullptr;
    // Children of an instance are added to those the template brought along. They share this
    // builder, so their references join the same pending list.
    for (const auto& c : j["children"]) {
      auto child = build_object(c, path);
      if (!child) return nullptr;
      o->adopt(std::move(child));
    }
  }
  return o;
}

// On a plain object each entry attaches a new component, so a type listed twice gives two. With
// overriding, an entry goes to the first component of that exact type, which may be one that an
// earlier entry in this list has just attached.
bool SceneBuilder::apply_components(GameObject& o, const nlohmann::json& list, const std::string& where,
                                    bool overriding) {
  if (!list.is_array()) return fail(where, "\"components\" must be a list");
  for (const auto& cj : list) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      return fail(where, "a component needs a \"type\"");
    std::string type_name = cj["type"].get<std::string>();
    std::string unknown;
    const TypeInfo* type = TypeRegistry::global().find(type_name, &unknown);
    if (!type) return fail(where, unknown);
    Component* c = nullptr;
    // On a template instance, a listed type that the instance already has sets that component's fields.
    if (overriding)
      for (const auto& existing : o.components())
        if (&existing->type() == type) {
          c = existing.get();
          break;
        }
    if (!c) {
      if (!type->create) return fail(where, "component type '" + type_name + "' cannot be created (abstract)");
      c = &o.attach(type->create(), *type);
    }
    if (!apply_fields(*c, *type, cj, where)) return false;
  }
  return true;
}

// Fields set before a failing one stay set; that does no harm, because the callers then discard
// the whole tree.
bool SceneBuilder::apply_fields(Component& c, const TypeInfo& type, const nlohmann::json& j,
                                const std::string& where) {
  for (const auto& [key, value] : j.items()) {
    if (key == "type") continue;
    if (key == "enabled") {
      if (!value.is_boolean()) return fail(where, type.name + ".enabled: expected true or false");
      c.enabled_ = value.get<bool>();
      continue;
    }
    const FieldInfo* f = type.field(key);
    if (!f) {
      std::string known;
      for (const auto& fi : type.fields) known += (known.empty() ? "" : ", ") + fi.name;
      return fail(where, type.name + "." + key + ": unknown field" +
                             (known.empty() ? " (it has none)" : " (fields: " + known + ")"));
    }
    // Set before the read, so that a reference queued by it carries the field name too.
    where_ = where + ": " + type.name + "." + key;
    std::string err = f->read(c, value, *this);
    if (!err.empty()) return fail(where, type.name + "." + key + ": " + err);
  }
  return true;
}

namespace {
// Objects at a "/"-separated path from the top-level objects; all matches, to catch ambiguous paths.
void match(const std::vector<GameObject*>& level, std::string_view path, std::vector<GameObject*>& out) {
  // "A/B/C" splits into head "A" and rest "B/C". Without a slash the head is the whole path, and
  // matching objects are results instead of being searched further.
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* o : level) {
    if (o->name != head) continue;
    if (slash == std::string_view::npos) {
      out.push_back(o);
      continue;
    }
    std::vector<GameObject*> kids;
    for (size_t i = 0; i < o->child_count(); ++i) kids.push_back(o->child(i));
    match(kids, path.substr(slash + 1), out);
  }
}
}  // namespace

// Each path must name exactly one object, since picking among same-named siblings would be
// arbitrary. A bind function must not call resolve_later, because growing pending_ would
// invalidate this loop.
bool SceneBuilder::resolve_all(const std::vector<GameObject*>& top) {
  for (auto& p : pending_) {
    std::vector<GameObject*> found;
    match(top, p.path, found);
    // p.where is "<object>: <Type>.<field>" for fields, "<object>" otherwise.
    if (found.empty()) return fail(p.where, "no object at path '" + p.path + "' in this file");
    if (found.size() > 1)
      return fail(p.where, "path '" + p.path + "' names " + std::to_string(found.size()) + " objects");
    std::string err = p.bind(*found.front());
    if (!err.empty()) return fail(p.where, err);
  }
  pending_.clear();
  return true;
}

}  // namespace cadence
