/*
 * Turns a metrics text into a flat list of samples and looks values up in it. ParseExposition goes
 * through the text once, line by line, remembering the declared type of each family, and checks
 * each sample against those types and against the sample just before it. The list keeps the order
 * of the text, which the bucket check relies on. Both functions throw std::runtime_error, so a
 * test that does not catch it fails with the reason.
 */
#pragma once

// A small reader of the Prometheus text exposition format (version 0.0.4), strict enough
// to catch what a scraper would refuse: every sample line is NAME{LABEL="VALUE",...} NUMBER,
// every sample follows a "# TYPE" line of its family, and a histogram's buckets grow.
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornik::cloud::testing {

struct ExpositionSample {
  std::string name;
  std::map<std::string, std::string> labels;
  double value = 0;
};

// A digit may not come first, so callers pass whether the name is still empty.
inline bool IsNameChar(char c, bool first) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (!first && c >= '0' && c <= '9');
}

// Throws std::runtime_error naming the line that does not read.
inline std::vector<ExpositionSample> ParseExposition(const std::string& text) {
  std::vector<ExpositionSample> samples;
  std::map<std::string, std::string> types;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // Checked before end is used, since the arithmetic below needs a real position. An empty text
    // never gets here and gives an empty list.
    if (end == std::string::npos) {
      throw std::runtime_error("the text does not end with a line break");
    }
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // Builds the error without throwing it, so that the throw stays visible at each place that
    // refuses the line.
    const auto bad = [&line](const std::string& why) { return std::runtime_error(why + ": " + line); };
    if (line.rfind("# TYPE ", 0) == 0) {
      const std::string rest = line.substr(7);
      const auto space = rest.find(' ');
      // A line without a type after the name gives an empty type, which the next check refuses.
      const std::string type = space == std::string::npos ? "" : rest.substr(space + 1);
      if (type != "counter" && type != "gauge" && type != "histogram" && type != "summary" && type != "untyped") {
        throw bad("unknown type");
      }
      types[rest.substr(0, space)] = type;
      continue;
    }
    // Other comments, such as # HELP, and blank lines carry no sample. This must come after the #
    // TYPE check, which starts with the same two characters.
    if (line.rfind("# ", 0) == 0 || line.empty()) {
      continue;
    }
    ExpositionSample sample;
    std::size_t i = 0;
    while (i < line.size() && IsNameChar(line[i], i == 0)) {
      sample.name += line[i++];
    }
    if (sample.name.empty()) {
      throw bad("no metric name");
    }
    if (i < line.size() && line[i] == '{') {
      ++i;
      while (i < line.size() && line[i] != '}') {
        std::string label;
        while (i < line.size() && IsNameChar(line[i], label.empty())) {
          label += line[i++];
        }
        // i may be at the end of the line here; compare allows that position and then finds no
        // match, so a cut-off label is refused too.
        if (label.empty() || line.compare(i, 2, "=\"") != 0) {
          throw bad("a label is not NAME=\"VALUE\"");
        }
        i += 2;
        std::string value;
        while (i < line.size() && line[i] != '"') {
          // Only three escapes are accepted: a backslash, a quote and n for a line break. An
          // escaped quote is taken here, so it does not end the value.
          if (line[i] == '\\') {
            ++i;
            if (i >= line.size() || (line[i] != '\\' && line[i] != '"' && line[i] != 'n')) {
              throw bad("a bad escape in a label value");
            }
            value += line[i] == 'n' ? '\n' : line[i];
            ++i;
            continue;
          }
          value += line[i++];
        }
        if (i >= line.size()) {
          throw bad("an unended label value");
        }
        ++i;
        if (sample.labels.count(label) != 0) {
          throw bad("a label twice");
        }
        sample.labels[label] = value;
        if (i < line.size() && line[i] == ',') {
          ++i;
        }
      }
      if (i >= line.size()) {
        throw bad("unended labels");
      }
      ++i;
    }
    if (i >= line.size() || line[i] != ' ') {
      throw bad("no space before the value");
    }
    const std::string number = line.substr(i + 1);
    char* parsedEnd = nullptr;
    sample.value = std::strtod(number.c_str(), &parsedEnd);
    // strtod stops at the first character it cannot use, so anything left over is refused,
    // including a timestamp after the value. The empty text needs its own check, as strtod would
    // stop at its end and look successful.
    if (number.empty() || *parsedEnd != '\0') {
      throw bad("the value is not a number");
    }
    std::string family = sample.name;
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
      const std::string s = suffix;
      const bool ends = family.size() > s.size() && family.compare(family.size() - s.size(), s.size(), s) == 0;
      // A suffix is cut only when the name has no type of its own: latency_bucket belongs to the
      // histogram latency, while a counter declared as jobs_count keeps its full name.
      if (types.count(family) == 0 && ends) {
        family = family.substr(0, family.size() - s.size());
      }
    }
    if (types.count(family) == 0) {
      throw bad("a sample before its # TYPE line");
    }
    if (sample.name.size() > 7 && sample.name.compare(sample.name.size() - 7, 7, "_bucket") == 0) {
      if (sample.labels.count("le") == 0) {
        throw bad("a bucket without le");
      }
      // Only neighbours are compared, and only when they agree in all labels but le; another label
      // set starts a new series, whose count may be lower. With le="0.1" at 3, a following le="1"
      // at 2 is refused, while 3 again is fine because the counts are cumulative.
      if (!samples.empty() && samples.back().name == sample.name && samples.back().labels.count("le") != 0) {
        auto previous = samples.back().labels;
        auto current = sample.labels;
        previous.erase("le");
        current.erase("le");
        if (previous == current && samples.back().value > sample.value) {
          throw bad("a histogram bucket below the one before");
        }
      }
    }
    samples.push_back(std::move(sample));
  }
  return samples;
}

// The value of the one sample with this name and these labels (others may be there);
// throws when there is none.
inline double SampleValue(const std::vector<ExpositionSample>& samples, const std::string& name,
                          const std::map<std::string, std::string>& labels = {}) {
  for (const auto& sample : samples) {
    if (sample.name != name) {
      continue;
    }
    bool all = true;
    for (const auto& [key, value] : labels) {
      const auto found = sample.labels.find(key);
      all = all && found != sample.labels.end() && found->second == value;
    }
    // Without labels asked for, only a sample that has none matches, so a labelled one is not
    // taken by accident. With labels, a sample may carry more than those, and the first match in
    // the text is returned.
    if (all && (labels.size() == sample.labels.size() || !labels.empty())) {
      return sample.value;
    }
  }
  throw std::runtime_error("no sample " + name);
}

}  // namespace vornik::cloud::testing
