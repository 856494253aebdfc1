/*
 * Turns the words of the command line into an Options value, or settles the call at once with an
 * exit status. CLI11 splits the words and writes the flags, --lists and the file names straight
 * into Options, while the other values wait in local strings until their own checks have passed.
 * When the parse throws, the exception's type picks the message, and two helpers question the
 * parser's option table to name the word at fault. After a good parse the rules on combined
 * options run in a fixed order, where --version, --check-lists and --batch each return before the
 * checks that do not concern them.
 */
#include "cli/options.h"

#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "documents/document_text.h"
#include "engine/explain/explain.h"
#include "platform/version.h"

namespace orna::cli {
namespace {

// Written by hand, so a new or changed option has to be entered here as well as in
// ParseCommandLine. The adjacent literals join into one string, which is why each printed line
// carries its own \n. The text holds a bare percent sign («1 % букв»), so it has to be written
// with fputs and not used as a printf format.
constexpr const char* kUsage =
    "Запуск: orna-cli [--topic ТЕКСТ] [--lists ПАПКА] [--no-stamp] [--quiet] [--json [--explain [--explain-window N]] "
    "| --csv] [--jobs N] [--encoding ИМЯ] ФАЙЛ...\n"
    "        orna-cli [--topic ТЕКСТ] [--lists ПАПКА] [--no-stamp] [--quiet] [--json [--explain [--explain-window N]] "
    "| --csv] [--jobs N] [--encoding ИМЯ] --batch ПАПКА [--documents]\n"
    "        orna-cli --check-lists [ПАПКА]\n"
    "        orna-cli --help | --version\n"
    "\n"
    "Анализирует каждый ФАЙЛ так же, как главное окно анализатора ОРНА, и выводит\n"
    "протокол. ФАЙЛ «-» — стандартный ввод. Простой текст читается как Windows-1251,\n"
    "каждый перевод строки становится CR LF; файл в правильной UTF-8 с не-ASCII\n"
    "байтами декодируется как UTF-8, файл с меткой порядка байтов — как UTF-8 или\n"
    "UTF-16, как говорит метка, а прочие — в той кириллической кодировке, которую\n"
    "находит статистика (KOI8-R, CP866, Mac Cyrillic; Windows-1251, если она не\n"
    "уверена). Документ читается как текст, который дала бы его вставка через буфер\n"
    "обмена, по строке на абзац, пункт списка, заголовок или ячейку таблицы: .docx,\n"
    ".doc (Word 97–2003), .odt, .rtf, PDF и DjVu с текстовым слоем, .fb2 (и в zip),\n"
    ".epub, .html. Формат решают байты, а не имя файла. Знак, которого нет в\n"
    "Windows-1251, становится «?»; если так потеряно больше 1 % букв, об этом\n"
    "говорит строка в стандартном потоке ошибок.\n"
    "Все файлы делят одно состояние и один протокол, по одному прогону на файл, по\n"
    "порядку. С --batch ПАПКА файлы те же, что у пакетной обработки папки: каждый\n"
    "*.txt ПАПКИ (маска в любом регистре, без скрытых файлов и папок), по имени без\n"
    "учёта регистра, каждый со строкой темы из его имени, в тихих прогонах.\n"
    "\n"
    "Параметры:\n"
    "  --topic ТЕКСТ  строка темы (UTF-8), в нижнем регистре, как в строке темы окна.\n"
    "                Без неё строка темы делается из имени файла, как при пакетной\n"
    "                обработке папки.\n"
    "  --lists ПАПКА  папка семи списков слов .qlv. По умолчанию ./lists, если она\n"
    "                есть, иначе списки, установленные с программой; если нет ни\n"
    "                той, ни других, это ошибка запуска. ПАПКА, которая не папка, —\n"
    "                тоже ошибка запуска.\n"
    "  --no-stamp    не ставить дату и время в строки протокола.\n"
    "  --quiet       тихие прогоны, как при пакетной обработке: без окон результата.\n"
    "  --json        вместо протокола выводить по объекту JSON на файл, с сообщениями\n"
    "                внутри: file, topic, verdict (free, formal, unclassified или\n"
    "                null), decided_at (4.3, 4.11, 4.14 или null), stopped (строка\n"
    "                сбоя, остановившего прогон, или null), metrics (symbols,\n"
    "                service_symbols, words, avg_word_length, low_share, high_share,\n"
    "                share_difference, share_ratio), dialogs (caption и text),\n"
    "                protocol (строки прогона без даты), format (txt, docx, doc,\n"
    "                odt, rtf, pdf, djvu, fb2, epub, html), encoding (прочитанная\n"
    "                кодировка; null для PDF, DjVu, .doc и RTF, но windows-1251\n"
    "                для RTF, чьи байты не в объявленной им кодовой странице) и\n"
    "                replaced (знаки, которых нет в Windows-1251).\n"
    "  --explain     вместе с --json: последним полем объекта идёт explain — какие\n"
    "                слова решили: marks (по отметке на слово: start и length в\n"
    "                символах текста, как он загружен, с переводами строк CR LF;\n"
    "                kind — weak, strong, service или reliable; group — совпавшая\n"
    "                запись списка), counts (weak и strong, равные суммам шагов 3.1\n"
    "                и 3.2 в протоколе) и profile (окна по N слов со сдвигом N/2:\n"
    "                start, end, avg_word_length, share_difference; пуст для текста\n"
    "                не длиннее 3000 слов).\n"
    "  --explain-window N  окно профиля в словах, от 10 до 1000000 (по умолчанию\n"
    "                1000).\n"
    "  --csv         вместо протокола выводить таблицу окна результатов пакетной\n"
    "                обработки, по строке на файл: UTF-8 с меткой порядка байтов,\n"
    "                поля через «;», строка заголовков, десятичный разделитель\n"
    "                региональных настроек (запятая при русских или никаких).\n"
    "                Сообщения по-прежнему идут в стандартный поток ошибок.\n"
    "  --batch ПАПКА  анализировать ПАПКУ, как пакетная обработка папки (включает\n"
    "                --quiet); ФАЙЛ вместе с ним не задаётся.\n"
    "  --encoding ИМЯ  читать простой текст в этой кодировке, а не искать её:\n"
    "                windows-1251, utf-8, utf-16le, utf-16be, koi8-r, koi8-u, cp866,\n"
    "                maccyrillic, iso-8859-5 (регистр, «-» и «_» не важны).\n"
    "                Метка порядка байтов по-прежнему решает первой.\n"
    "  --documents   вместе с --batch: брать и названные выше документы, а не только\n"
    "                *.txt (без него маска пакетной обработки остаётся *.txt). Такой\n"
    "                пакет идёт дальше файла, который не прочитан: у него строка\n"
    "                протокола «Файл ИМЯ не прочитан: ПРИЧИНА. Файл пропущен», а с\n"
    "                --csv — строка таблицы без вердикта, с причиной в столбце «Шаг».\n"
    "  --jobs N      анализировать N файлов сразу в N потоках (по умолчанию 1).\n"
    "                У каждого потока своё состояние; вывод идёт в порядке файлов и\n"
    "                тот же, что с --jobs 1, а дата и время — моменты, когда строки\n"
    "                сделаны.\n"
    "  --check-lists [ПАПКА]  прочитать семь списков слов ПАПКИ (по умолчанию той,\n"
    "                которую --lists берёт по умолчанию) и каждый порог надёжных\n"
    "                словарных групп, как это сделал бы прогон, ничего не\n"
    "                анализировать и завершиться с кодом 0, если всё в порядке, или 2\n"
    "                с именем файла (и строкой), если список отсутствует, не\n"
    "                читается или содержит порог, который не число.\n"
    "  --help, -h    показать этот текст.\n"
    "  --version     показать версию программы и завершиться.\n"
    "  --            конец параметров: всё дальше — ФАЙЛЫ, даже начинающиеся с «-».\n"
    "\n"
    "Вывод: строки протокола в UTF-8, по одной в строке; каждое сообщение прогона\n"
    "идёт в стандартный поток ошибок как «[заголовок] текст» (окно\n"
    "неклассифицированного результата — как «[Результат] » и текст его первой\n"
    "надписи).\n"
    "\n"
    "Код завершения: 0, если каждый файл прочитан и каждый прогон закончен, каким бы\n"
    "ни был вердикт или сбой; 2 — ошибка запуска; 3 — файл не прочитан (его нет, он\n"
    "не читается, двоичный, больше 128 МиБ, или документ не читается, разворачивается\n"
    "больше чем в 128 МиБ или защищён паролем; дальше файлы не анализируются, кроме\n"
    "пакета с --documents: он идёт дальше, и код 3 — в конце); 4 —\n"
    "список слов есть, но не читается или содержит порог, который не число (этот\n"
    "прогон всё же заканчивается, дальше файлы не анализируются); 5 — вывод не\n"
    "удалось записать (нет места на диске, /dev/full и т. п.; дальше файлы не\n"
    "анализируются); 6 — файлу не хватило памяти (он пропущен с сообщением\n"
    "«недостаточно памяти», следующие файлы анализируются).\n"
    "\n"
    "Полное руководство: man orna-cli.\n";

// The refusal message of --jobs spells this limit out as 256, so the two change together.
constexpr int kMaxJobs = 256;

// The number of --jobs, or 0 when the value is not a number from 1 to 256.
int JobCount(const std::string& value) {
  // strtol leaves end at the first character it did not use, so "8" ends at the terminator and
  // gives 8, while "8x" stops at the x and is refused. An empty value also ends at the terminator
  // and needs its own test. A number too large for long comes back as LONG_MAX and fails the upper
  // limit.
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || n < 1 || n > kMaxJobs) return 0;
  return static_cast<int>(n);
}

// Whether the parser knows word as an option that takes no value (a flag),
// or one that must have one.
bool IsFlag(const CLI::App& app, const std::string& word) {
  // The lookup gives nullptr for a word that names no option, such as a file name, and that counts
  // as not a flag.
  const CLI::Option* option = app.get_option_no_throw(word);
  // CLI11 keeps a least and a greatest number of values for an option, and a flag has a greatest
  // of 0. --check-lists takes 0 or 1, so neither this function nor NeedsValue returns true for it.
  return option != nullptr && option->get_items_expected_max() == 0;
}
bool NeedsValue(const CLI::App& app, const std::string& word) {
  const CLI::Option* option = app.get_option_no_throw(word);
  return option != nullptr && option->get_items_expected_min() > 0;
}

// The message for a flag given a value ("--json=1"), the one other way the
// parser refuses a word; anything else CLI11 might refuse reads as a general
// slip of the command line.
std::string FlagWithValue(const CLI::App& app, int argc, char** argv) {
  // Goes over argv again instead of reading the exception, whose text is in English. The words
  // after "--" are file names, so the search ends there and a file called "--json=1" is not
  // blamed.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    const size_t eq = word.find('=');
    // For "--json=1" the sign stands at index 6, so the name looked up is "--json". "--topic=x"
    // passes by, since --topic takes a value and is no flag.
    if (word.rfind("--", 0) == 0 && eq != std::string::npos && IsFlag(app, word.substr(0, eq)))
      return word.substr(0, eq) + " не принимает значения";
  }
  // Reached when no flag with a value is found, so a caller gets a usable message whatever the
  // parser objected to.
  return "неверная командная строка; orna-cli --help покажет, как её задать";
}

// Returns the status as well as printing, so a check can refuse in a single return statement. The
// message goes through %s because it may quote the user's own words, percent signs included.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orna-cli: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

// An empty result tells main to go on with options; a number is the exit status to return at once,
// and kExitOk counts as one too, as after --help. Options may be partly filled when a number comes
// back, because the parser writes into it directly.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
  // The parser only reads the command line; the usage text above is the
  // program's own, and so are the messages and exit statuses of the errors.
  CLI::App app;
  app.set_help_flag("--help,-h");
  // CLI11 copies these defaults into an option when it is added, so this line has to come before
  // the add_ calls below. With TakeLast a repeated option is no error: "--topic a --topic b" gives
  // b. Without the flag override being disabled, "--json=1" would be accepted.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();

  // Held as plain strings because Options needs more than the raw word: whether the option was
  // given at all, a checked number or a recognised encoding name. jobs starts as "1", so a call
  // without --jobs converts to one thread by the same path.
  std::string topic, batchDir, jobs = "1", encoding, checkLists;
  bool version = false;
  app.add_flag("--version", version);
  CLI::Option* topicOption = app.add_option("--topic", topic);
  app.add_option("--lists", options.listsDir);
  app.add_flag("--no-stamp", options.noStamp);
  app.add_flag("--quiet", options.quiet);
  app.add_flag("--json", options.json);
  app.add_flag("--csv", options.csv);
  app.add_flag("--explain", options.explain);
  // Kept as text and converted after the parse, so that a bad number gets the message below; bound
  // to an integer, it would fail inside CLI11 and end in the general message.
  std::string explainWindow;
  CLI::Option* explainWindowOption = app.add_option("--explain-window", explainWindow);
  CLI::Option* batchOption = app.add_option("--batch", batchDir);
  // A CLI11 check accepts a value by returning an empty string; any other string becomes the text
  // of a ValidationError, caught below.
  app.add_option("--jobs", jobs)->check([](const std::string& value) {
    return JobCount(value) ? std::string() : "--jobs: нужно число от 1 до 256, а не «" + value + "»";
  });
  CLI::Option* encodingOption = app.add_option("--encoding", encoding);
  app.add_flag("--documents", options.documents);
  // With expected(0, 1) the folder may be left out. The option's count is still above 0 then,
  // which is how the bare form is noticed after the parse.
  CLI::Option* checkListsOption = app.add_option("--check-lists", checkLists)->expected(0, 1);
  // A name without dashes makes this the positional option: it gathers the loose words in their
  // order, and those after "--".
  app.add_option("FILE", options.files);

  // The handlers go from the particular to the general. The named exceptions all derive from
  // ParseError, so its handler has to stay last or it would take them all.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  } catch (const CLI::ValidationError& e) {
    // CLI11 puts the option's name before the check's own message.
    const std::string what = e.what();
    // The exception reads "--jobs: --jobs: нужно число...", so the search finds the check's own
    // message at index 8 and drops the doubled name. The searched words must match the start of
    // the message given in the --jobs check; if they differ, the whole text is printed.
    const size_t own = what.find("--jobs: нужно");
    return UsageError(own == std::string::npos ? what : what.substr(own));
  } catch (const CLI::ExtrasError&) {
    // Loose words go to FILE, so what remains is a word that looks like an option but is not
    // known. Only the first one is named.
    const std::vector<std::string> extras = app.remaining();
    return UsageError("неизвестный параметр " + (extras.empty() ? std::string() : extras.front()));
  } catch (const CLI::ArgumentMismatch& e) {
    // A value option as the last word: the only way one can lack its value.
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    // "a.txt --topic" ends in an option that needs a value and is reported by name. A last word
    // such as "--json=1" matches no option name as it stands, so it falls through to
    // FlagWithValue.
    if (NeedsValue(app, last)) return UsageError(last + ": нужно значение");
    return UsageError(FlagWithValue(app, argc, argv));
  } catch (const CLI::ParseError&) {
    // CLI11's own messages are English; whatever else it may refuse gets a
    // message of ours that points to the usage text.
    return UsageError(FlagWithValue(app, argc, argv));
  }

  // Comes before the rules on combined options, so "--version --json --csv" still prints the
  // version.
  if (version) {
    std::printf("orna-cli %s\n%s\n", kVersion, kLicenseText);
    return kExitOk;
  }
  if (checkListsOption->count() > 0) {
    // The option takes one word at most, so in "--check-lists A B" A is the folder and B lands in
    // FILE, which is refused here.
    if (!options.files.empty() || batchOption->count() > 0)
      return UsageError("--check-lists не принимает ни ФАЙЛ, ни --batch");
    // Without its own folder the check uses the one from --lists. If that is empty too, the value
    // is set but empty, and main reads this as a request to check the default folder.
    options.checkLists = checkLists.empty() ? options.listsDir : checkLists;
    return std::nullopt;
  }
  if (options.json && options.csv) return UsageError("--json и --csv нельзя задать вместе");
  if (options.explain && !options.json) return UsageError("--explain действует только вместе с --json");
  // Tests the count and not the text, so an empty value that was given is refused instead of
  // passing for an absent option.
  if (explainWindowOption->count() > 0) {
    if (!options.explain) return UsageError("--explain-window действует только вместе с --explain");
    char* end = nullptr;
    // strtoul accepts a minus sign and wraps the value round: with a 64-bit unsigned long,
    // "-18446744073709550616" would become 1000, which is why a leading minus is refused by
    // itself. A number too large comes back as ULONG_MAX and fails the upper limit. The message
    // and the usage text both state the range, so a new limit has to be entered there too.
    const unsigned long words = std::strtoul(explainWindow.c_str(), &end, 10);
    if (explainWindow.empty() || *end != '\0' || explainWindow[0] == '-' || words < kMinimumWindowWords ||
        words > 1000000)
      return UsageError("--explain-window: нужно число слов от 10 до 1000000, а не «" + explainWindow + "»");
    // The upper limit just checked keeps the value well within 32 bits.
    options.explainWindow = static_cast<std::uint32_t>(words);
  }
  // Set only when the option was given, even with an empty text; left unset, the topic line is
  // made from the file's name.
  if (topicOption->count() > 0) options.topic = topic;
  // Cannot give 0 here: the text is either the starting "1" or a value that the option's check let
  // through.
  options.jobs = JobCount(jobs);
  if (encodingOption->count() > 0) {
    // An empty name back means that the encoding is not known. The test sits inside this branch
    // because an encoding left empty without --encoding is no error.
    options.encoding = documents::ChosenEncodingName(encoding);
    if (options.encoding.empty()) return UsageError("--encoding: " + documents::UnknownEncodingMessage(encoding));
  }
  // Has to stand before the --batch branch, which returns, and before the test for a missing FILE,
  // so that this more exact message is the one shown.
  if (options.documents && batchOption->count() == 0)
    return UsageError("--documents действует только вместе с --batch");
  if (batchOption->count() > 0) {
    // main would otherwise add the named files and then the folder's to one list.
    if (!options.files.empty()) return UsageError("--batch не принимает ФАЙЛ");
    options.batchDir = batchDir;
    // Applies whether or not --quiet was given. The return that follows skips the test for a
    // missing FILE, since main fills the list from the folder.
    options.quiet = true;
    return std::nullopt;
  }
  // Here the usage text goes to standard error with a failing status, unlike --help, so a script
  // that reads standard output does not take it for a protocol.
  if (options.files.empty()) {
    std::fputs("orna-cli: не задан ФАЙЛ\n", stderr);
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace orna::cli
