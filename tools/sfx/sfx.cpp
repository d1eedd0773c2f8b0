// Renders a sound recipe (see art/sound/README.md) into a 16-bit mono 44.1 kHz WAV.
// Rendering is deterministic: noise comes from a seeded generator, and a variant
// name (a gun's sound prefix) shifts pitch and noise by a stable hash, so every
// gun of a family sounds related but not identical. Loudness is normalised to the
// recipe's target and a look-ahead limiter keeps every sample below -1 dBFS.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterMode { Low, High, Band };

// Equal from and to give a fixed cutoff. RenderVoice sweeps by the ratio to / from, so from must
// not be zero. The default q adds no resonant peak.
struct Filter {
  FilterMode mode = FilterMode::Low;
  double from = 0, to = 0;  // cutoff sweep in Hz over the note
  double q = 0.707;
};

struct Note {
  double start = 0, gate = 0, freq = 0;
  double gain = 1;
};

struct Voice {
  std::string name;
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double attack = 0.002, decay = 0.1, sustain = 1.0, release = 0.05;
  double gain = 1.0;
  // Copied into hits and "x" notes as they are parsed, so a pitch line affects only the notes
  // written after it in the voice.
  double freq = 440;
  double glideRatio = 1, glideTime = 0;      // frequency multiplies toward glideRatio
  double vibratoRate = 0, vibratoDepth = 0;  // depth in semitones
  double detuneCents = 0;
  double drive = 0;
  std::vector<Filter> filters;
  std::vector<Note> notes;
};

struct Recipe {
  // Zero means not given; main then takes the end of the last note, release included.
  double length = 0;
  bool loop = false;
  double loudness = -16;  // gated RMS target, dBFS
  std::vector<Voice> voices;
};

// xorshift64*: small, fast and identical everywhere.
struct Rng {
  std::uint64_t s;
  // A xorshift generator can't leave the all-zero state, so a zero seed is replaced.
  explicit Rng(std::uint64_t seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double Next() {  // -1..1
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    std::uint64_t v = s * 0x2545F4914F6CDD1Dull;
    return static_cast<double>(v >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }
};

// Unsigned overflow wraps, so a string hashes to the same value on any platform. Voice noise and
// variant pitch both derive from it, and any change here alters the sounds rendered from existing
// recipes.
std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

[[noreturn]] void Fail(int line, const std::string& msg) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + msg);
}

// Counts semitones from C with an optional # or b, then tunes to A4 = 440 Hz. G#3 gives 7 + 1 = 8,
// then 4 * 12 + 8 = 56, and 13 semitones below A4 is about 207.7 Hz. A name without an octave,
// such as "C#", is rejected.
double NoteFrequency(const std::string& tok, int line) {
  static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  if (tok.size() < 2 || !base.count(tok[0])) Fail(line, "bad note " + tok);
  int semis = base.at(tok[0]);
  size_t i = 1;
  if (tok[i] == '#')
    ++semis, ++i;
  else if (tok[i] == 'b')
    --semis, ++i;
  if (i >= tok.size()) Fail(line, "bad note " + tok);
  int octave = std::stoi(tok.substr(i));
  int midi = (octave + 1) * 12 + semis;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Reads one key per line. length, loop and loudness may stand anywhere; other keys apply to the
// latest voice and fail before the first one. Errors are thrown with the line number.
Recipe Parse(const std::string& text) {
  Recipe r;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  Voice* v = nullptr;
  auto need = [&](std::istringstream& s, const char* what) {
    double d;
    if (!(s >> d)) Fail(lineNo, std::string("expected ") + what);
    return d;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // "#" opens a comment at the start of a line or after a blank ("G#3" is a note).
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
        raw.resize(i);
        break;
      }
    std::istringstream s(raw);
    std::string key;
    if (!(s >> key)) continue;
    if (key == "length")
      r.length = need(s, "seconds");
    else if (key == "loop")
      r.loop = true;
    else if (key == "loudness")
      r.loudness = need(s, "dBFS");
    else if (key == "voice") {
      r.voices.emplace_back();
      // Taken afresh after each emplace_back, because growing the vector can move the voices and
      // leave an old pointer dangling.
      v = &r.voices.back();
      s >> v->name;
    } else {
      if (!v) Fail(lineNo, "\"" + key + "\" before any voice");
      if (key == "wave") {
        std::string w;
        s >> w;
        if (w == "sine")
          v->wave = Wave::Sine;
        else if (w == "triangle")
          v->wave = Wave::Triangle;
        else if (w == "square")
          v->wave = Wave::Square;
        else if (w == "saw")
          v->wave = Wave::Saw;
        else if (w == "noise")
          v->wave = Wave::Noise;
        else
          Fail(lineNo, "unknown wave " + w);
      } else if (key == "duty")
        v->duty = need(s, "duty");
      else if (key == "env") {
        v->attack = need(s, "attack");
        v->decay = need(s, "decay");
        v->sustain = need(s, "sustain");
        v->release = need(s, "release");
      } else if (key == "gain")
        v->gain = need(s, "gain");
      else if (key == "pitch")
        v->freq = need(s, "Hz");
      else if (key == "glide") {
        v->glideRatio = need(s, "ratio");
        v->glideTime = need(s, "seconds");
      } else if (key == "vibrato") {
        v->vibratoRate = need(s, "rate");
        v->vibratoDepth = need(s, "depth");
      } else if (key == "detune")
        v->detuneCents = need(s, "cents");
      else if (key == "drive")
        v->drive = need(s, "amount");
      else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
        Filter f;
        f.mode = key == "lowpass" ? FilterMode::Low : key == "highpass" ? FilterMode::High : FilterMode::Band;
        f.from = need(s, "cutoff");
        f.to = f.from;
        // The end cutoff and q are optional but positional, so a fixed filter with its own q
        // repeats the cutoff: "lowpass 900 900 2".
        double to, q;
        if (s >> to) {
          f.to = to;
          if (s >> q) f.q = q;
        }
        v->filters.push_back(f);
      } else if (key == "hit") {
        Note n;
        n.start = need(s, "time");
        n.gate = need(s, "length");
        n.freq = v->freq;
        double f;
        if (s >> f) n.freq = f;
        v->notes.push_back(n);
      } else if (key == "repeat") {
        // Copies every note so far `count` more times, each `interval` later and
        // with pitch and level scaled by the optional ratios per step.
        int count = static_cast<int>(need(s, "count"));
        double interval = need(s, "interval");
        double pitchStep = 1, gainStep = 1;
        if (s >> pitchStep) s >> gainStep;
        // A copy, because the loop appends to v->notes while reading. It also keeps each step
        // relative to the original notes. After a hit at 0, "repeat 3 0.25 0.5" adds hits at 0.25,
        // 0.5 and 0.75 s with 1/2, 1/4 and 1/8 of the pitch.
        std::vector<Note> base = v->notes;
        for (int k = 1; k <= count; ++k)
          for (Note n : base) {
            n.start += interval * k;
            n.freq *= std::pow(pitchStep, k);
            n.gain *= std::pow(gainStep, k);
            v->notes.push_back(n);
          }
      } else if (key == "notes") {
        // notes <start> <step> tokens: a note name or chord (A3+C4+E4), "x" for
        // the voice's pitch, "." a rest, "-" holds the previous note a step longer.
        double t = need(s, "start");
        double step = need(s, "step");
        std::string tok;
        // Indices of the notes that "-" lengthens; pointers could dangle when notes grows. After a
        // rest it is empty, so "-" just passes time. "notes 0 0.5 A3+C4 - . E4" holds the chord
        // for 1 s from 0, rests, and starts E4 at 1.5.
        std::vector<size_t> last;
        while (s >> tok) {
          if (tok == "|") continue;
          if (tok == "-") {
            for (size_t i : last) v->notes[i].gate += step;
          } else if (tok == ".") {
            last.clear();
          } else {
            last.clear();
            std::istringstream parts(tok);
            std::string p;
            while (std::getline(parts, p, '+')) {
              Note n;
              n.start = t;
              n.gate = step;
              n.freq = p == "x" ? v->freq : NoteFrequency(p, lineNo);
              v->notes.push_back(n);
              last.push_back(v->notes.size() - 1);
            }
          }
          t += step;
        }
      } else {
        Fail(lineNo, "unknown key " + key);
      }
    }
  }
  return r;
}

// Topology-preserving state-variable filter; stable under fast cutoff sweeps.
struct Svf {
  // Memory of the two integrators, carried from one sample to the next. Process must therefore run
  // once per sample, in order, on an Svf that belongs to one filter of one note.
  double ic1 = 0, ic2 = 0;
  double Process(double x, double cutoff, double q, FilterMode mode) {
    // The upper limit, 19845 Hz, stays below half the sample rate, where the tangent on the next
    // line would blow up.
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    double g = std::tan(kPi * cutoff / kRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    // The three outputs split the input: low + k * band + high equals x. The band output is not
    // scaled by k, so its peak gain is q.
    switch (mode) {
      case FilterMode::Low: return v2;
      case FilterMode::Band: return v1;
      case FilterMode::High: return x - k * v1 - v2;
    }
    return v2;
  }
};

// Band-limited step correction for saw and square edges.
double PolyBlep(double t, double dt) {
  // t is the phase from 0 to 1 and dt its step per sample. The result is non-zero only within one
  // sample of the wrap. For a saw at phase 0 it is -1, which turns the raw -1 into 0, the middle
  // of the jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Osc(Wave w, double phase, double dt, double duty, Rng& rng) {
  switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * phase);
    case Wave::Triangle: return 4.0 * std::fabs(phase - 0.5) - 1.0;
    case Wave::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square: {
      double v = phase < duty ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      // Shifts the phase so that the falling edge at duty lands on the wrap PolyBlep corrects:
      // with duty 0.25, phase 0.25 becomes 0.
      v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
      return v;
    }
    case Wave::Noise: return rng.Next();
  }
  return 0;
}

// t and gate are seconds from the note's start. The attack is linear, while the decay drops fast
// and then flattens: with sustain 0.2, halfway through the decay the level is 1 - 0.8 * 0.75 =
// 0.4.
double Envelope(const Voice& v, double t, double gate) {
  double level;
  if (t < v.attack)
    level = t / v.attack;
  else if (t < v.attack + v.decay) {
    double u = (t - v.attack) / v.decay;
    level = 1.0 + (v.sustain - 1.0) * (1.0 - std::pow(1.0 - u, 2.0));
  } else
    level = v.sustain;
  if (t > gate) {
    // Release starts from the level reached at the gate.
    double atGate = gate < v.attack ? gate / v.attack
                    : gate < v.attack + v.decay
                        ? 1.0 + (v.sustain - 1.0) * (1.0 - std::pow(1.0 - (gate - v.attack) / v.decay, 2.0))
                        : v.sustain;
    // A zero release means silence straight after the gate. Otherwise the fall is squared, so
    // halfway through the release a quarter of the gate level is left.
    double u = v.release > 0 ? (t - gate) / v.release : 1.0;
    level = u >= 1.0 ? 0.0 : atGate * (1.0 - u) * (1.0 - u);
  }
  return level;
}

void RenderVoice(const Voice& v, double pitchScale, std::uint64_t seed, std::vector<double>& mix, size_t loopLen) {
  // One generator serves all notes of the voice, so repeated noise hits differ from each other yet
  // come out the same on each run. Noise voices that share a name start from the same sequence.
  Rng rng(seed ^ Fnv1a(v.name));
  for (const Note& n : v.notes) {
    double total = n.gate + v.release;
    size_t count = static_cast<size_t>(std::ceil(total * kRate));
    size_t first = static_cast<size_t>(std::llround(n.start * kRate));
    std::vector<Svf> svf(v.filters.size());
    double phase = 0, phase2 = 0.25;
    double glideTime = v.glideTime > 0 ? v.glideTime : total;
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / kRate;
      // Glides by equal ratios in equal times, then holds: from 440 Hz with ratio 0.5 over 0.2 s
      // it passes 311 Hz at 0.1 s and stays at 220. A glide time of zero stretches it over the
      // whole note, release included.
      double f = n.freq * pitchScale * std::pow(v.glideRatio, std::min(t / glideTime, 1.0));
      if (v.vibratoDepth > 0) f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(2 * kPi * v.vibratoRate * t));
      double dt = f / kRate;
      double x = Osc(v.wave, phase, dt, v.duty, rng);
      if (v.detuneCents != 0 && v.wave != Wave::Noise) {
        double dt2 = dt * std::pow(2.0, v.detuneCents / 1200.0);
        x = 0.5 * (x + Osc(v.wave, phase2, dt2, v.duty, rng));
        phase2 = std::fmod(phase2 + dt2, 1.0);
      }
      phase = std::fmod(phase + dt, 1.0);
      double u = std::min(t / total, 1.0);
      for (size_t k = 0; k < v.filters.size(); ++k) {
        const Filter& fl = v.filters[k];
        // The sweep is geometric, so it sounds even to the ear: from 8000 to 500 Hz it is at 2000
        // Hz halfway through the note.
        double cutoff = fl.from * std::pow(fl.to / fl.from, u);
        x = svf[k].Process(x, cutoff, fl.q, fl.mode);
      }
      // Dividing by tanh(drive) maps an input of 1 back to 1, so drive adds colour more than peak
      // level. It comes before the envelope, so the distortion doesn't thin out as the note fades.
      if (v.drive > 0) x = std::tanh(v.drive * x) / std::tanh(v.drive);
      x *= Envelope(v, t, n.gate) * v.gain * n.gain;
      size_t at = first + i;
      // In a loop, a tail that runs past the end wraps round and is added to the start, which is
      // what lets the seam continue. A one-shot is cut at the end of the mix.
      if (loopLen)
        at %= loopLen;
      else if (at >= mix.size())
        break;
      mix[at] += x;
    }
  }
}

// Mean power of the 50 ms windows that lie within 20 dB of the loudest one, in dBFS.
double GatedLoudness(const std::vector<double>& x) {
  // 2205 samples per window, stepped by half a window so that a short hit isn't split between two.
  // Windows at the end use the samples that remain.
  const size_t win = kRate / 20;
  std::vector<double> powers;
  for (size_t i = 0; i + 1 < x.size(); i += win / 2) {
    double p = 0;
    size_t n = std::min(win, x.size() - i);
    for (size_t k = 0; k < n; ++k) p += x[i + k] * x[i + k];
    powers.push_back(p / static_cast<double>(n));
  }
  // -200 stands for no measurable sound, here and for an all-zero mix, and avoids taking the
  // logarithm of zero. The caller treats a level below -150 as silence.
  if (powers.empty()) return -200;
  double top = *std::max_element(powers.begin(), powers.end());
  if (top <= 0) return -200;
  double sum = 0;
  int used = 0;
  for (double p : powers)
    if (p >= top * 0.01) sum += p, ++used;
  return 10.0 * std::log10(sum / used);
}

// Gain that can only fall ahead of a peak (over `ahead` samples) and rises slowly,
// so no sample exceeds the ceiling.
void Limit(std::vector<double>& x, double ceiling, bool loop) {
  const size_t n = x.size();
  const size_t ahead = kRate / 500;  // 2 ms
  std::vector<double> need(n);
  // The largest gain each sample can take: with a ceiling of 0.891, a peak of 1.782 needs 0.5.
  for (size_t i = 0; i < n; ++i) need[i] = std::fabs(x[i]) > ceiling ? ceiling / std::fabs(x[i]) : 1.0;
  std::vector<double> g(n, 1.0);
  const double rel = 1.0 - std::exp(-1.0 / (0.06 * kRate));
  // Two passes over a loop let the gain settle across the seam.
  for (int pass = 0; pass < (loop ? 2 : 1); ++pass) {
    double h = pass == 0 ? 1.0 : g[n - 1];
    for (size_t i = 0; i < n; ++i) {
      // Recovers toward 1 with a 60 ms time constant, then drops at once to what this sample
      // needs. The order matters: capping last keeps g at or below need.
      h += (1.0 - h) * rel;
      h = std::min(h, need[i]);
      g[i] = h;
    }
  }
  // Ramp each drop in over the look-ahead instead of stepping it.
  for (size_t i = n; i-- > 0;) {
    // Working backwards, the gain may differ from the next sample's by at most 1/88, so a drop
    // from 1 to 0.5 is spread over 44 samples before the peak. Taking the minimum can only lower
    // g, so the ceiling still holds.
    double next = i + 1 < n ? g[i + 1] : (loop ? g[0] : 1.0);
    g[i] = std::min(g[i], next + 1.0 / static_cast<double>(ahead));
  }
  for (size_t i = 0; i < n; ++i) x[i] *= g[i];
}

void WriteWav(const std::string& path, const std::vector<double>& x) {
  std::vector<std::int16_t> pcm(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(x[i], -1.0, 1.0) * 32767.0));
  std::ofstream out(path, std::ios::binary);
  // Writes the bytes low end first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.put(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  // The size field counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's header, then the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::int16_t s : pcm) u16(static_cast<std::uint16_t>(s));
  // One check at the end is enough for a failed open as well, because a stream that has failed
  // stays failed through the writes above.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Renders a sound recipe into a WAV file"};
  std::string recipePath, outPath, variant;
  app.add_option("recipe", recipePath, "recipe file")->required();
  app.add_option("-o,--out", outPath, "output WAV")->required();
  app.add_option("--variant", variant, "name that varies pitch and noise (a gun's sound prefix)");
  CLI11_PARSE(app, argc, argv);
  try {
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + recipePath);
    std::ostringstream text;
    text << in.rdbuf();
    Recipe r = Parse(text.str());

    double pitchScale = 1.0;
    std::uint64_t seed = 12345;
    if (!variant.empty()) {
      std::uint64_t h = Fnv1a(variant);
      // Maps the hash to a factor from 0.9 (remainder 0) to 1.1 (remainder 999). The same hash
      // also changes the noise seed, so a variant name gives the same result each time.
      pitchScale = 0.9 + 0.2 * static_cast<double>(h % 1000) / 999.0;
      seed ^= h;
    }
    // A given length wins: RenderVoice then cuts one-shot notes there and wraps looped ones.
    // Without it, the latest note end decides the size of the mix.
    double end = r.length;
    if (end <= 0)
      for (const Voice& v : r.voices)
        for (const Note& n : v.notes) end = std::max(end, n.start + n.gate + v.release);
    if (end <= 0) throw std::runtime_error("recipe makes no sound");
    std::vector<double> mix(static_cast<size_t>(std::ceil(end * kRate)), 0.0);
    for (const Voice& v : r.voices) RenderVoice(v, pitchScale, seed, mix, r.loop ? mix.size() : 0);

    // Short fades keep one-shots click-free; a loop must stay continuous instead.
    if (!r.loop) {
      // Fades the tail over 220 samples, about 5 ms, or over a quarter of a very short sound. The
      // last sample is multiplied by 0.
      size_t fade = std::min(mix.size() / 4, static_cast<size_t>(kRate / 200));
      for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    }
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    // Limiting lowers loudness again, so alternate until the level settles.
    for (int round = 0; round < 12; ++round) {
      // The first round scales and limits even if the level is already right, so the ceiling is
      // enforced at least once. Later rounds stop within 0.1 dB of the target; after twelve the
      // result is written as it stands, and the level printed at the end is the one reached.
      double level = GatedLoudness(mix);
      if (level < -150) throw std::runtime_error("recipe is silent");
      if (round > 0 && std::fabs(level - r.loudness) < 0.1) break;
      double gain = std::pow(10.0, (r.loudness - level) / 20.0);
      for (double& s : mix) s *= gain;
      Limit(mix, ceiling, r.loop);
    }
    WriteWav(outPath, mix);
    std::cout << "sfx: " << outPath << " " << mix.size() / static_cast<double>(kRate) << " s, " << GatedLoudness(mix)
              << " dBFS\n";
  } catch (const std::exception& e) {
    std::cerr << "sfx: " << recipePath << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
