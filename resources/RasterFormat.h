#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <cstring>

// Pictures drawn at build time: a 16-byte header (the tag "QRAS", then width, height and
// QImage format as little-endian 32-bit numbers) and the pixels, rows of width * 4 bytes.
namespace pictures::raster {

inline constexpr char kTag[4] = {'Q', 'R', 'A', 'S'};
inline constexpr qsizetype kHeaderBytes = 16;

inline QByteArray Header(const QImage& image) {
  QByteArray header(kHeaderBytes, '\0');
  std::memcpy(header.data(), kTag, 4);
  qToLittleEndian<quint32>(static_cast<quint32>(image.width()), header.data() + 4);
  qToLittleEndian<quint32>(static_cast<quint32>(image.height()), header.data() + 8);
  qToLittleEndian<quint32>(static_cast<quint32>(image.format()), header.data() + 12);
  return header;
}

// The image a stored picture holds, over its bytes (copied when they are not aligned for
// 32-bit pixels); null when the bytes are not such a picture.
inline QImage Read(const uchar* data, qint64 size) {
  if (data == nullptr || size < kHeaderBytes || std::memcmp(data, kTag, 4) != 0) return {};
  const auto width = static_cast<int>(qFromLittleEndian<quint32>(data + 4));
  const auto height = static_cast<int>(qFromLittleEndian<quint32>(data + 8));
  const auto format = static_cast<QImage::Format>(qFromLittleEndian<quint32>(data + 12));
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return {};
  if (width <= 0 || height <= 0 || size != kHeaderBytes + qint64(width) * height * 4) return {};
  const uchar* pixels = data + kHeaderBytes;
  const QImage image(pixels, width, height, width * 4, format);
  return reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0 ? image : image.copy();
}

}  // namespace pictures::raster
