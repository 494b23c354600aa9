// Reads and writes story save files with the .NET runtime's own BinaryFormatter (run under Mono),
// to prove that the game's save files are the real thing in both directions.
//
//   mono Cadence.exe roundtrip IN OUT   reads IN, adds one record made here, writes all to OUT and
//                                       prints the written list as JSON (the layout `cadence saves
//                                       dump` prints)
//   mono Cadence.exe bench FILE N       reads and writes the list in FILE N times; prints the mean
//                                       seconds of one read and of one write
//
// Compile as Cadence.exe, so that the assembly is "Cadence" like the one the save file names.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Cadence {

[Serializable]
public class SaveFile {
  public string current_scene;
  public string current_conv;
  private int current_conv_node;
  public DateTime time_saved;
  public float time_played;
  public string log_text;
  public Dictionary<string, string> log_categories = new Dictionary<string, string>();
  private List<string> left_actors = new List<string>();
  private List<string> right_actors = new List<string>();
  private List<string> center_actors = new List<string>();
  private List<string> flipped_actors = new List<string>();
  public List<string> remaining_conversations = new List<string>();
  public List<string> Nodes_to_Execute_on_Load = new List<string>();
  public Dictionary<string, float> saved_numbered_stats = new Dictionary<string, float>();
  public Dictionary<string, bool> saved_boolean_stats = new Dictionary<string, bool>();
  public Dictionary<string, string> saved_string_stats = new Dictionary<string, string>();
  public List<string> saved_items = new List<string>();

  public const string feature_save_separation_character = ";;;;";

  // A record as the runtime builds one: nulls, a map with a removed key, shared strings, a long list.
  public static SaveFile MadeHere() {
    var save = new SaveFile();
    save.current_scene = "made by the runtime";
    save.current_conv = null;
    save.current_conv_node = -5;
    save.time_saved = new DateTime(2001, 2, 3, 4, 5, 6, 789, DateTimeKind.Utc);
    save.time_played = 12345.678f;
    string shared = "shared text";
    save.log_text = shared;
    save.log_categories["first"] = "gone";
    save.log_categories["Default"] = shared;
    save.log_categories.Remove("first");
    save.log_categories["reuses the free slot"] = "so it enumerates first";
    save.flipped_actors.Add(shared);
    save.flipped_actors.Add(null);
    save.remaining_conversations = null;
    for (int i = 0; i < 600; ++i) save.saved_items.Add("item " + i);
    save.saved_numbered_stats["tiny"] = float.Epsilon;
    save.saved_numbered_stats["huge"] = float.MaxValue;
    save.saved_numbered_stats["minus"] = -2.5f;
    save.saved_boolean_stats["yes"] = true;
    save.saved_boolean_stats["no"] = false;
    save.saved_string_stats = null;
    return save;
  }

  public void WriteJson(StringBuilder o) {
    o.Append('{');
    Member(o, "current_scene", Str(current_scene));
    Member(o, "current_conv", Str(current_conv));
    Member(o, "current_conv_node", current_conv_node.ToString(CultureInfo.InvariantCulture));
    Member(o, "time_saved", Str(time_saved.ToString("yyyy-MM-ddTHH:mm:ss.fffffff", CultureInfo.InvariantCulture)));
    Member(o, "time_saved_kind", Str(time_saved.Kind.ToString()));
    Member(o, "time_played", Num(time_played));
    Member(o, "log_text", Str(log_text));
    Member(o, "log_categories", Map(log_categories, Str));
    Member(o, "left_actors", List(left_actors));
    Member(o, "right_actors", List(right_actors));
    Member(o, "center_actors", List(center_actors));
    Member(o, "flipped_actors", List(flipped_actors));
    Member(o, "remaining_conversations", List(remaining_conversations));
    Member(o, "Nodes_to_Execute_on_Load", List(Nodes_to_Execute_on_Load));
    Member(o, "saved_numbered_stats", Map(saved_numbered_stats, Num));
    Member(o, "saved_boolean_stats", Map(saved_boolean_stats, b => b ? "true" : "false"));
    Member(o, "saved_string_stats", Map(saved_string_stats, Str));
    Member(o, "saved_items", List(saved_items));
    o.Length -= 1;
    o.Append('}');
  }

  static void Member(StringBuilder o, string name, string value) {
    o.Append(Str(name)).Append(':').Append(value).Append(',');
  }

  // Null strings and collections show as empty ones, as the game's reader takes them.
  static string Str(string s) {
    if (s == null) return "\"\"";
    var o = new StringBuilder("\"");
    foreach (char c in s) {
      if (c == '"' || c == '\\') o.Append('\\').Append(c);
      else if (c < 0x20 || c > 0x7E) o.Append("\\u").Append(((int)c).ToString("x4"));
      else o.Append(c);
    }
    return o.Append('"').ToString();
  }

  static string Num(float f) {
    if (float.IsNaN(f)) return "\"NaN\"";
    if (float.IsPositiveInfinity(f)) return "\"Infinity\"";
    if (float.IsNegativeInfinity(f)) return "\"-Infinity\"";
    return ((double)f).ToString("R", CultureInfo.InvariantCulture);
  }

  static string List(List<string> list) {
    var o = new StringBuilder("[");
    if (list != null)
      foreach (string s in list) o.Append(Str(s)).Append(',');
    if (o.Length > 1) o.Length -= 1;
    return o.Append(']').ToString();
  }

  static string Map<V>(Dictionary<string, V> map, Func<V, string> value) {
    var o = new StringBuilder("{");
    if (map != null)
      foreach (var pair in map) o.Append(Str(pair.Key)).Append(':').Append(value(pair.Value)).Append(',');
    if (o.Length > 1) o.Length -= 1;
    return o.Append('}').ToString();
  }
}

static class SaveInterop {
  static List<SaveFile> Read(string path) {
    using (var file = File.OpenRead(path)) return (List<SaveFile>)new BinaryFormatter().Deserialize(file);
  }

  static void Write(string path, List<SaveFile> saves) {
    using (var file = File.Create(path)) new BinaryFormatter().Serialize(file, saves);
  }

  static int Main(string[] args) {
    if (args.Length == 3 && args[0] == "roundtrip") {
      var saves = Read(args[1]);
      saves.Add(SaveFile.MadeHere());
      Write(args[2], saves);
      var o = new StringBuilder("[");
      foreach (var save in saves) {
        save.WriteJson(o);
        o.Append(',');
      }
      if (o.Length > 1) o.Length -= 1;
      Console.WriteLine(o.Append(']').ToString());
      return 0;
    }
    if (args.Length == 3 && args[0] == "bench") {
      int n = int.Parse(args[2], CultureInfo.InvariantCulture);
      var saves = Read(args[1]);
      var copy = args[1] + ".mono";
      var read = new Stopwatch();
      var write = new Stopwatch();
      for (int i = 0; i < n; ++i) {
        write.Start();
        Write(copy, saves);
        write.Stop();
        read.Start();
        saves = Read(copy);
        read.Stop();
      }
      File.Delete(copy);
      Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "{0:R} {1:R}",
                                      read.Elapsed.TotalSeconds / n, write.Elapsed.TotalSeconds / n));
      return 0;
    }
    Console.Error.WriteLine("usage: Cadence.exe roundtrip IN OUT | bench FILE N");
    return 2;
  }
}

}  // namespace Cadence
