#pragma once

// Internal to platform/remote: the scanning both remote dialects share. A rewriter walks a
// statement once, copying it to out_, and knows where its literals, names and comments
// begin and end, so that nothing inside one is ever rewritten.

#include <QString>
#include <QStringView>

namespace remote {

class StatementRewriter {
 protected:
  explicit StatementRewriter(const QString& sql) : in_(sql) { out_.reserve(sql.size() + 16); }

  bool Next(qsizetype offset, QStringView text) const {
    return QStringView(in_).mid(pos_ + offset).startsWith(text, Qt::CaseInsensitive);
  }

  // A quoted run whose closing character, when doubled, stands for itself ("]" never
  // doubles).
  void CopyQuoted(QChar open, QChar close) {
    out_ += open;
    ++pos_;
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_++);
      out_ += c;
      if (c != close) continue;
      if (pos_ < in_.size() && in_.at(pos_) == close && close != QLatin1Char(']')) {
        out_ += in_.at(pos_++);
        continue;
      }
      return;
    }
  }

  // A comment, copied whole up to its terminator (or the end).
  void CopyUntil(QStringView terminator) {
    const qsizetype at = in_.indexOf(terminator, pos_ + 2);
    const qsizetype stop = at < 0 ? in_.size() : at + terminator.size();
    out_ += QStringView(in_).mid(pos_, stop - pos_);
    pos_ = stop;
  }

  // "text" is a literal to the statements' first server and a name to the others: it
  // becomes 'text', its single quotes doubled so that none can end it.
  void DoubleQuotedToText() {
    out_ += QLatin1Char('\'');
    ++pos_;
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_++);
      if (c == QLatin1Char('"')) {
        if (pos_ < in_.size() && in_.at(pos_) == QLatin1Char('"')) {
          out_ += QLatin1Char('"');
          ++pos_;
          continue;
        }
        out_ += QLatin1Char('\'');
        return;
      }
      if (c == QLatin1Char('\'')) out_ += QLatin1Char('\'');
      out_ += c;
    }
  }

  const QString& in_;
  QString out_;
  qsizetype pos_ = 0;
};

}  // namespace remote
