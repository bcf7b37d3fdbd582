#pragma once
#include <QString>
#include <QStringList>

// A Windows-style initialisation file: "[SECTION]" header lines followed by
// "KEY=VALUE" lines. Section and key names match without regard to case; a
// missing file or key reads as the default. Every read reads the file afresh and
// every write rewrites it at once, keeping the other lines (comments included)
// and their order. UTF-8.
//
// Values are stored escaped so that any text reads back unchanged: "\\" for a
// backslash, "\xHH" for characters below 0x20 and 0x7F-0x9F, "\xHH" or
// "\uHHHH" for a blank of any kind (U+00A0, U+2005, U+3000...) at either end of
// the value, which reading trims, and "\uHHHH" for an unpaired surrogate half,
// which has no UTF-8 form. An unknown escape reads as written.
class IniFile {
public:
    explicit IniFile(const QString& path);

    QString fileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    bool SectionExists(const QString& section) const;

    // Empty when the last write reached the disk; the reason otherwise.
    QString lastError() const { return m_lastError; }

    static QString escape(const QString& value);
    static QString unescape(const QString& stored);

private:
    QStringList readLines() const;
    QString m_path;
    QString m_lastError;
};
