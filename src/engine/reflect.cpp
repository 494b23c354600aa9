/*
 * Makes component types findable by C++ type, plain name or qualified name, and checks that
 * derived types took over their bases' members. The header's ensure() builds a TypeInfo and passes
 * it to index(), which files it by name; a module's add() then has assign_module() stamp the
 * module on it and add the qualified key. The lookups read those maps, whose pointers lead to
 * entries owned by by_type_. verify() compares types pairwise once the modules have registered.
 */
#include "engine/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "engine/game_object.h"

namespace cadence {

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a boolean";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object path";
  }
  return "?";
}

namespace {
// The full C++ name, namespaces included (for errors about two types that share a short one).
std::string full_name(const char* mangled) {
  int status = 0;
  // Given no buffer, __cxa_demangle allocates the result with malloc, hence the free below;
  // freeing null after a failure does nothing.
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : mangled;
  std::free(out);
  return name;
}
std::string full_name(std::type_index type) { return full_name(type.name()); }
}  // namespace

std::string detail::demangle(const char* mangled) {
  std::string name = full_name(mangled);
  // A type is known by its class name alone, without namespaces ("stage::GameSystem" is "GameSystem").
  int depth = 0;
  size_t start = 0;
  // Only a "::" outside angle brackets moves the start, so "a::Box<b::Item>" gives "Box<b::Item>"
  // and not "Item>".
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>') --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}
const RoutineInfo* TypeInfo::routine(std::string_view n) const {
  for (const auto& r : routines)
    if (r.name == n) return &r;
  return nullptr;
}

TypeRegistry& TypeRegistry::global() {
  // Built on the first call, so a registration made during static initialisation finds it ready.
  static TypeRegistry r;
  return r;
}

TypeRegistry::Module TypeRegistry::module(std::string name) {
  // An empty name starts out refused. Dots are refused as well, since the dot separates module
  // from type in a qualified name.
  bool plain = !name.empty();
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') plain = false;
  if (!plain) throw std::logic_error("a module name is a plain identifier, not '" + name + "'");
  return Module(*this, std::move(name));
}

void TypeRegistry::index(TypeInfo& info) {
  in_order_.push_back(&info);
  auto& same = by_plain_[info.name];
  same.push_back(&info);
  if (!info.module.empty()) by_qualified_[info.qualified_name()] = &info;
}

void TypeRegistry::assign_module(std::type_index type, const std::string& module) {
  // The type must already be ensured, or at() throws. Both conflict checks come before the first
  // write, so a refused registration changes nothing here.
  TypeInfo& info = *by_type_.at(type);
  if (info.module == module) return;
  if (!info.module.empty())
    throw std::logic_error("component type " + info.name + " is registered by two modules, " + info.module +
                           " and " + module);
  const std::string qualified = module + "." + info.name;
  if (auto it = by_qualified_.find(qualified); it != by_qualified_.end())
    throw std::logic_error("two component types are both registered as " + qualified + ": " +
                           full_name(it->second->type) + " and " + full_name(info.type));
  info.module = module;
  by_qualified_[qualified] = &info;
}

const TypeInfo* TypeRegistry::find(std::string_view name, std::string* error) const {
  // A type without a module has no qualified key and is reached only through the plain lookup
  // below.
  if (auto it = by_qualified_.find(name); it != by_qualified_.end()) return it->second;
  auto it = by_plain_.find(name);
  if (it != by_plain_.end() && it->second.size() == 1) return it->second.front();
  if (error) {
    if (it == by_plain_.end()) {
      *error = "unknown component type '" + std::string(name) + "'";
    } else {
      std::vector<std::string> qualified;
      for (const TypeInfo* t : it->second) qualified.push_back(t->qualified_name());
      std::sort(qualified.begin(), qualified.end());
      std::string options;
      for (const auto& q : qualified) options += (options.empty() ? "" : ", ") + q;
      *error = "component type '" + std::string(name) + "' is ambiguous: name one of " + options;
    }
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, same] : by_plain_) {
    // The map already yields plain names in order, so only the group just appended needs sorting
    // by module.
    size_t first = out.size();
    out.insert(out.end(), same.begin(), same.end());
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->module < b->module; });
  }
  return out;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const TypeInfo* t : all()) out.push_back(t->qualified_name());
  // all() orders by plain name, which differs: it puts stage.Alpha before engine.Beta, while this
  // list puts engine.Beta first.
  std::sort(out.begin(), out.end());
  return out;
}

void TypeRegistry::verify() {
  auto has_members = [](const TypeInfo& t) {
    return !t.fields.empty() || !t.operations.empty() || !t.routines.empty();
  };
  // Whether `d`'s block took over `b`'s, directly or through the bases it named.
  std::function<bool(const TypeInfo&, const TypeInfo&)> takes_over = [&](const TypeInfo& d, const TypeInfo& b) {
    for (std::type_index base : d.bases) {
      if (base == b.type) return true;
      // A block may name its own type as base; without the `via != &d` test that would recurse
      // forever.
      if (const TypeInfo* via = find(base); via && via != &d && takes_over(*via, b)) return true;
    }
    return false;
  };
  struct Missing {
    const TypeInfo* derived;
    const TypeInfo* base;
  };
  std::vector<Missing> missing;
  const size_t n = in_order_.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      // Skips pairs whose two types were both checked before. A new type still meets the old ones
      // in both directions: with 3 verified of 4, the 6 pairs involving the fourth are checked.
      if (i == j || (i < verified_ && j < verified_)) continue;
      const TypeInfo &d = *in_order_[i], &b = *in_order_[j];
      // is_base_of throws and catches an exception to get its answer, so the cheap member test
      // goes first.
      if (has_members(b) && b.is_base_of(d) && !takes_over(d, b)) missing.push_back({&d, &b});
    }
  // A type that misses B only because one of the bases it named misses B is fixed with that base: name that one.
  std::string report;
  // Say C names base B, and B derives from A without naming it. Both miss A, but C took over B, so
  // only B is reported; adding A there mends C too.
  for (const Missing& m : missing) {
    bool through_named_base = false;
    for (const Missing& other : missing)
      if (other.base == m.base && other.derived != m.derived && takes_over(*m.derived, *other.derived))
        through_named_base = true;
    if (through_named_base) continue;
    report += (report.empty() ? "" : "; ") + m.derived->qualified_name() + " derives from " +
              m.base->qualified_name() + " but its registration does not take it over (add .base<" + m.base->name +
              ">())";
  }
  if (!report.empty()) throw std::logic_error("component types without their base's fields: " + report);
  // Reached only when nothing is missing, so after a throw the next call checks the same pairs
  // again.
  verified_ = n;
}

GameObject* detail::arg_object(const Arg& a) {
  // Null when the argument holds another kind of value; otherwise whatever the reference currently
  // gives.
  auto* r = std::get_if<Ref<GameObject>>(&a.value);
  return r ? r->get() : nullptr;
}

}  // namespace cadence
