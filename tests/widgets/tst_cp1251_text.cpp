// The direct conversion between widget text and Windows-1251 agrees with the
// platform's codec for every byte and every character.

#include <QtTest>

#include "platform/cp1251.h"
#include "widgets/cp1251_text.h"

using namespace orna;

// Checks the widgets' Windows-1251 conversions against the cp1251 codec, which serves as the
// reference by way of UTF-8. Single bytes and then the whole code page go to QString and back, and
// every UTF-16 unit outside the surrogate range goes the other way. Surrogates and line breaks
// have tests of their own, with the expected bytes written out.
class Cp1251TextTest : public QObject {
  Q_OBJECT

  static QString ThroughUtf8(const std::string& cp1251Text) {
    return QString::fromStdString(cp1251::ToUtf8(cp1251Text));
  }

 private slots:
  void everyByteRoundTrips() {
    for (int b = 0; b < 256; ++b) {
      // The explicit length keeps byte 0 as a one-character string instead of an empty one.
      const std::string byte(1, static_cast<char>(b));
      const QString text = widgets::FromCp1251(byte);
      QCOMPARE(text, ThroughUtf8(byte));
      QCOMPARE(widgets::ToCp1251(text), byte);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    QCOMPARE(widgets::ToCp1251(widgets::FromCp1251(all)), all);
  }

  // Every character of the Basic Multilingual Plane converts as the codec
  // converts its UTF-8 form; whatever the code page lacks becomes '?'.
  void everyCharacterAgreesWithTheCodec() {
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
      // A surrogate alone is no character; surrogatesBecomeOneQuestionMarkEach covers these.
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const QString text(QChar(static_cast<char16_t>(cp)));
      const std::string expected = cp1251::FromUtf8(text.toStdString());
      if (widgets::ToCp1251(text) != expected)
        QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0'))));
    }
    // The euro sign is byte 0x88 here, the ideograph has no byte, and U+0098 keeps its own value.
    QCOMPARE(widgets::ToCp1251(QStringLiteral("€日\u0098")), std::string("\x88?\x98"));
  }

  void surrogatesBecomeOneQuestionMarkEach_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Two UTF-16 units, yet one '?', since the pair is a single character.
    QTest::newRow("pair") << QStringLiteral("а\U0001F600б") << QByteArray("\xE0?\xE1");
    QTest::newRow("lone high") << (QStringLiteral("а") + QChar(0xD83D) + QStringLiteral("б"))
                               << QByteArray("\xE0?\xE1");
    QTest::newRow("lone low") << (QChar(0xDE00) + QStringLiteral("б")) << QByteArray("?\xE1");
    QTest::newRow("high at the end") << (QStringLiteral("а") + QChar(0xD83D)) << QByteArray("\xE0?");
  }

  void surrogatesBecomeOneQuestionMarkEach() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(widgets::ToCp1251(text), expected.toStdString());
    QCOMPARE(widgets::ToCp1251(text), cp1251::FromUtf8(text.toStdString()));
  }

  void lineBreaksBetweenTheTextBoxAndTheEngine() {
    const QString raw = QStringLiteral("ёж") + QChar(QChar::ParagraphSeparator) + QChar(QChar::ParagraphSeparator) +
                        QStringLiteral("б") + QChar(QChar::LineSeparator) + QStringLiteral("в");
    // Each separator gives its own CR LF, so two in a row keep the empty line between them.
    QCOMPARE(widgets::DocumentTextToCp1251(raw), cp1251::W("ёж\r\n\r\nб\r\nв"));
    // Only the exact pair CR LF shrinks to LF; a lone CR and the reversed LF CR pass through
    // unchanged.
    QCOMPARE(widgets::FromCp1251WithLfBreaks(cp1251::W("ёж\r\n\r\nб\rв\n\r")), QStringLiteral("ёж\n\nб\rв\n\r"));
    QCOMPARE(widgets::FromCp1251WithLfBreaks(""), QString());
  }
};

QTEST_GUILESS_MAIN(Cp1251TextTest)
#include "tst_cp1251_text.moc"
