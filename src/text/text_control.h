#pragma once
// The small control interfaces that the text-file and folder routines fill or read.
// A Qt text box or list box implements them in the forms layer; PlainTextControl and
// PlainListControl hold the values in memory for headless callers and tests.
#include <QString>
#include <QStringList>

namespace mat {

// A text box: its whole text.
class TextControl {
 public:
  virtual ~TextControl() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
};

// A list box: emptied, then filled item by item.
class ListControl {
 public:
  virtual ~ListControl() = default;
  virtual void clear() = 0;
  virtual void addItem(const QString& item) = 0;
};

class PlainTextControl : public TextControl {
 public:
  QString value;
  QString text() const override { return value; }
  void setText(const QString& text) override { value = text; }
};

class PlainListControl : public ListControl {
 public:
  QStringList items;
  void clear() override { items.clear(); }
  void addItem(const QString& item) override { items.append(item); }
};

}  // namespace mat
