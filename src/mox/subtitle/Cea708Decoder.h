// Internal to the media layer, not part of its interface.
// A CEA-708 (DTVCC) caption decoder for one service: caption channel packets from cc_data triples,
// service blocks, the C0, C1, G0, G1, G2 and G3 code sets and the eight-window model. FFmpeg 5.1 has
// no decoder for it. Each change of what the visible windows show ends the cues on screen and starts
// new ones, one per visible window with text. Not thread-safe: one decoder per caption track.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quillmarsh::Mox::Av {

struct Cea708Cue {
  int64_t start = 0;
  int64_t end = -1;          // -1 while on screen
  std::string text;          // UTF-8, rows joined by '\n'
  int anchorPoint = 0;       // 0-8: top left, top centre, top right, middle left, ... bottom right
  int anchorVertical = 0;    // rows 0-74, or percent 0-99 when relative
  int anchorHorizontal = 0;  // columns 0-209, or percent 0-99 when relative
  bool relative = false;
  int priority = 0;
};

class Cea708Decoder {
 public:
  static constexpr int kMaxRows = 15;
  static constexpr int kMaxColumns = 42;
  // Cues kept before TakeCues: a damaged stream that toggles windows on every packet stays bounded.
  static constexpr size_t kMaxPendingCues = 1 << 16;

  // service 1-6 (the primary and secondary language services are 1 and 2).
  explicit Cea708Decoder(int service) noexcept;

  // Feeds the cc_data triples (3 bytes each) of one picture, time in the caller's units, in
  // presentation order. Triples of type 3 start a caption channel packet, type 2 continue it.
  void Decode(int64_t time, const uint8_t* ccData, size_t size);

  // Ends the cues on screen at time (end of the stream).
  void Flush(int64_t time);

  // Forgets all state (after a seek); cues not taken are kept.
  void Reset();

  // The cues ended so far, and those still on screen with end -1, in start order; ended ones are
  // removed from the decoder.
  std::vector<Cea708Cue> TakeCues();

 private:
  struct Window {
    bool defined = false;
    bool visible = false;
    int priority = 0;
    bool relative = false;
    int anchorVertical = 0;
    int anchorHorizontal = 0;
    int anchorPoint = 0;
    int rows = 1;
    int columns = 1;
    int penRow = 0;
    int penColumn = 0;
    std::array<std::array<char32_t, kMaxColumns>, kMaxRows> cells{};

    void Clear();
    std::string Text() const;
  };

  void DecodePacket(const uint8_t* p, size_t size);
  void DecodeServiceBlock(const uint8_t* p, size_t size);
  size_t DecodeExtended(const uint8_t* p, size_t size);
  size_t DecodeC0(const uint8_t* p, size_t size);
  size_t DecodeC1(const uint8_t* p, size_t size);
  void PutChar(char32_t c);
  void CarriageReturn(Window& w);
  void DefineWindow(int id, const uint8_t* params);
  void ForWindows(uint8_t bitmap, void (*action)(Window&));
  void UpdateScreen();
  static void Utf8Append(std::string& s, char32_t c);

  int service_;
  int64_t time_ = 0;
  std::vector<uint8_t> packet_;
  size_t packetSize_ = 0;  // expected size of packet_, 0 when none is being gathered
  std::array<Window, 8> windows_{};
  int current_ = -1;
  std::vector<Cea708Cue> ended_;
  std::vector<Cea708Cue> open_;  // on screen, end -1
};

}  // namespace Quillmarsh::Mox::Av
