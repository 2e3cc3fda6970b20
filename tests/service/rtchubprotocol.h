#pragma once

// Framing of the channel hub's media messages (rtchub.md): [kind][uid, 4 bytes big-endian][payload].
namespace lutest::rtchub {
constexpr int s_headerBytes = 5;
constexpr char s_audioBlock = 1;
constexpr char s_jpegPicture = 2;
constexpr int s_maxMessageBytes = 1024 * 1024;
} // namespace lutest::rtchub
