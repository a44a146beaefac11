// Builds the benchmark's synthetic data, one kind per call:
//   tree DIR FILES       small files (GEDCOM variants with their .ged.log companions, other
//                        files) in nested folders of uneven size
//   corpus DIR MB        large GEDCOM-like files of 25 MB, UTF-8
//   corpus16 DIR MB      the same files' text in UTF-16 LE with a byte-order mark, 25 MB each
//   flat DIR ENTRIES     one folder of that many empty or tiny files with everyday names
// The names and places of the records are all ASCII; the bench searches for a name that never
// occurs in them (a given name of the records with a surname that is not), so every byte is read.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kCorpusFileBytes = 25000000; // under the 32 MiB the content search reads

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

void MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        Fail(path);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path);
        }
        done += size_t(n);
    }
    if (::close(fd) != 0)
        Fail(path);
}

// A cheap deterministic spread, so that runs build the same data.
unsigned Spread(unsigned i) {
    i ^= i >> 16;
    i *= 0x7feb352dU;
    i ^= i >> 15;
    i *= 0x846ca68bU;
    return i ^ (i >> 16);
}

const char* const kSurnames[] = {"Miller",   "Smith",  "Johansson", "O'Brien", "Dubois",
                                 "Kowalski", "Nguyen", "Fernández", "Schmidt", "Rossi"};

// A varied record, so that every letter turns up in the text as in real family files: a search
// cannot skip through the text on a letter that never occurs.
std::string Person(int i) {
    static const char* const given[] = {
        "John",   "Mary",     "William", "Elizabeth", "James",  "Sarah", "Thomas",  "Anna",
        "George", "Margaret", "Henry",   "Catherine", "Joseph", "Jane",  "Charles", "Ellen"};
    static const char* const surnames[] = {"Miller",  "Smith",    "Johansson", "O'Brien",
                                           "Dubois",  "Kowalski", "Nguyen",    "Fernandez",
                                           "Schmidt", "Rossi",    "Quigley",   "Vasquez"};
    static const char* const places[] = {"Springfield, Sangamon, Illinois",
                                         "Cork, County Cork, Ireland",
                                         "Uppsala, Sweden",
                                         "Lyon, Rhone, France",
                                         "Krakow, Poland",
                                         "Hue, Vietnam",
                                         "Sevilla, Spain",
                                         "Boston, Suffolk, Massachusetts",
                                         "Quebec, Canada",
                                         "Zurich, Switzerland",
                                         "Bergen, Norway"};
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const unsigned r = Spread(unsigned(i));
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "0 @I%d@ INDI\r\n1 NAME %s /%s/\r\n1 SEX %c\r\n1 BIRT\r\n2 DATE %u %s 1%03u\r\n"
                  "2 PLAC %s\r\n",
                  i, given[r % 16], surnames[(r >> 4) % 12], r & 0x100 ? 'F' : 'M',
                  1 + (r >> 9) % 28, months[(r >> 14) % 12], 600 + (r >> 18) % 400,
                  places[(r >> 22) % 11]);
    return buf;
}

std::string GedcomHead(int variant) {
    static const char* heads[] = {
        "0 HEAD\r\n1 SOUR PAF\r\n2 VERS 5.2.18.0\r\n1 DEST PAF\r\n1 GEDC\r\n2 VERS 5.5\r\n2 FORM "
        "LINEAGE-LINKED\r\n1 CHAR ANSEL\r\n",
        "0 HEAD\r\n1 SOUR Legacy 7\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR "
        "UTF-8\r\n",
        "0 HEAD\r\n1 SOUR XY\r\n2 VERS 1.1\r\n1 CHAR ASCII\r\n",
        "0 HEADER\r\n1 SOUR FTW\r\n",
        "0 HEAD\r\n1 GEDC\r\n2 VERS 5.01\r\n1 CHAR ANSI\r\n",
    };
    return std::string(variant % 5 == 1 ? "\xEF\xBB\xBF" : "") + heads[variant % 5];
}

std::string GedcomFile(int variant, int people) {
    std::string text = GedcomHead(variant);
    for (int i = 0; i < people; ++i)
        text += Person(i);
    return text + "0 TRLR\r\n";
}

// In every ten files: six GEDCOM files, one of them with its .ged.log companion beside it, and
// the usual neighbours of a family-history folder.
void MakeTree(const std::string& root, int files) {
    MakeDir(root);
    int made = 0;
    for (int a = 0; made < files; ++a) {
        const std::string top = root + "/family" + std::to_string(a);
        MakeDir(top);
        for (int b = 0; b < 10 && made < files; ++b) {
            const std::string dir = top + "/branch" + std::to_string(b);
            MakeDir(dir);
            // Folders of 20 to 180 entries, 100 on average.
            const int inFolder = 20 + int(Spread(unsigned(a * 10 + b)) % 161);
            for (int k = 0; k < inFolder && made < files; ++k, ++made) {
                const std::string base = made % 7 == 0 ? dir + "/" + kSurnames[made % 10] +
                                                             " family " + std::to_string(made)
                                                       : dir + "/tree" + std::to_string(made);
                switch (made % 10) {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4:
                    // Now and then a file larger than the header window.
                    WriteFile(base + ".ged",
                              GedcomFile(made, made % 50 == 0 ? 200 : 3 + made % 20));
                    break;
                case 5: // with its companion log, which takes the place of the seventh file
                    WriteFile(base + ".ged", GedcomFile(made, 3 + made % 20));
                    if (made + 1 < files) {
                        WriteFile(base + ".ged.log",
                                  "Torvex version 3.1\r\nChecked " + std::to_string(made) + "\r\n");
                        ++made;
                        ++k;
                    }
                    break;
                case 7:
                    WriteFile(base + ".txt", "Notes about the Miller family.\r\n");
                    break;
                case 8:
                    WriteFile(base + ".tvx", "; This is a Torvex organize file\r\n");
                    break;
                default:
                    WriteFile(base + ".jpg", std::string(2000 + made % 3000, '\x7f'));
                    break;
                }
            }
        }
    }
}

std::string CorpusText(size_t bytes) {
    std::string body = GedcomHead(0);
    for (int i = 0; body.size() + 8 < bytes; ++i)
        body += Person(i);
    body.resize(bytes - 8);
    return body + "0 TRLR\r\n";
}

void MakeCorpus(const std::string& root, int megabytes) {
    MakeDir(root);
    const std::string body = CorpusText(kCorpusFileBytes);
    for (int n = 0; size_t(n) * kCorpusFileBytes < size_t(megabytes) * 1000000; ++n)
        WriteFile(root + "/big" + std::to_string(n) + ".ged", body);
}

// The same text in UTF-16 LE behind its mark, cut to the same file size as the UTF-8 files.
void MakeCorpus16(const std::string& root, int megabytes) {
    MakeDir(root);
    const std::string text = CorpusText(kCorpusFileBytes / 2 - 1);
    std::string body = "\xFF\xFE";
    body.reserve(kCorpusFileBytes);
    for (const char c : text) {
        body += c;
        body += '\0';
    }
    for (int n = 0; size_t(n) * kCorpusFileBytes < size_t(megabytes) * 1000000; ++n)
        WriteFile(root + "/big" + std::to_string(n) + ".ged", body);
}

// One folder as a camera card or a download folder grows: mostly empty files (the cost is in
// the listing), one in ten a tiny GEDCOM file.
void MakeFlat(const std::string& root, int entries) {
    MakeDir(root);
    static const char* const patterns[] = {
        "%s family tree %d.ged", "IMG_%d_%s.jpg",    "%s notes %d.txt", "%s_%d.ged.log",
        "Backup of %s %d.tvx",   "%s (copy %d).ged", "scan%d %s.pdf",   "%s-%d.GED",
    };
    const std::string tiny = GedcomFile(1, 0);
    for (int i = 0; i < entries; ++i) {
        char name[128];
        const char* surname = kSurnames[Spread(unsigned(i)) % 10];
        const int pattern = i % 8;
        if (pattern == 1 || pattern == 6)
            std::snprintf(name, sizeof name, patterns[pattern], i, surname);
        else
            std::snprintf(name, sizeof name, patterns[pattern], surname, i);
        WriteFile(root + "/" + name, i % 10 == 0 ? std::string_view(tiny) : std::string_view());
    }
}
// Three files that decoding as detected must take in linear time, each about megabytes MiB:
// UTF-8 with every accented letter decomposed (as macOS writes names), ANSEL (whose diacritics
// come before their letter), and UTF-8 text without a single line end.
void MakeDecode(const std::string& root, int megabytes) {
    MakeDir(root);
    const size_t bytes = size_t(megabytes) << 20;
    auto fill = [bytes](std::string head, const std::string& record, const char* end) {
        for (int i = 0; head.size() + record.size() + 8 < bytes; ++i)
            head += "0 @I" + std::to_string(i) + "@ INDI" + record;
        return head + end;
    };
    WriteFile(root + "/decomposed.ged",
              fill("0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n",
                   "\r\n1 NAME Jose\xCC\x81 /Mu\xCC\x88ller/\r\n1 BIRT\r\n2 PLAC Ko\xCC\x88ln\r\n",
                   "0 TRLR\r\n"));
    WriteFile(root + "/ansel.ged",
              fill("0 HEAD\r\n1 GEDC\r\n2 VERS 5.5\r\n1 CHAR ANSEL\r\n",
                   "\r\n1 NAME Jos\xE2" "e /M\xE8uller/\r\n1 BIRT\r\n2 PLAC K\xE8oln\r\n",
                   "0 TRLR\r\n"));
    const std::string oneLine =
        fill("0 HEAD 1 GEDC 2 VERS 5.5.1 1 CHAR UTF-8 ",
             " 1 NAME Jos\xC3\xA9 /M\xC3\xBCller/ 1 BIRT 2 PLAC K\xC3\xB6ln ", "0 TRLR");
    WriteFile(root + "/oneline.ged", oneLine.substr(0, bytes / 8)); // an eighth as long
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_make_tree tree|corpus|corpus16|flat|decode DIR COUNT\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string dir = argv[2];
    const int count = std::atoi(argv[3]);
    if (kind == "tree")
        MakeTree(dir, count);
    else if (kind == "corpus")
        MakeCorpus(dir, count);
    else if (kind == "corpus16")
        MakeCorpus16(dir, count);
    else if (kind == "flat")
        MakeFlat(dir, count);
    else if (kind == "decode")
        MakeDecode(dir, count);
    else {
        std::fprintf(stderr, "bench_make_tree: unknown kind \"%s\"\n", kind.c_str());
        return 2;
    }
    return 0;
}
