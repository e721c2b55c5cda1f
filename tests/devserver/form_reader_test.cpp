/*
 * Feeds multipart bodies, built as text with the boundary b, to the form reader and to the stream
 * parser in pieces of chosen sizes. The reader is judged by the fields and files it holds, by its
 * outcome and by the state of a temporary folder after it is gone; the parser by whether it takes
 * a body whose head is just at or just past the bound. Sizes are exact, so a changed limit or
 * delimiter shows at once.
 */
#include "tools/devserver/body_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace velqo {
namespace {

// Each part brings its opening delimiter and its closing line break, so parts can be joined as
// they are and the caller adds only the final --b--. An empty filename makes a field, any other a
// file.
std::string Part(const std::string& name, const std::string& filename, const std::string& content)
{
    std::string head = "--b\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!filename.empty())
        head += "; filename=\"" + filename + "\"";
    return head + "\r\n\r\n" + content + "\r\n";
}

// A form read in small pieces, as it arrives.
BodyOutcome Read(FormReader& reader, const std::string& body)
{
    // A body of 16 bytes goes in as 7, 7 and 2. A refusal ends the loop early, and Finish is still
    // called to tell the outcome.
    for (std::size_t at = 0; at < body.size(); at += 7)
        if (!reader.Take(body.data() + at, std::min<std::size_t>(7, body.size() - at)))
            break;
    return reader.Finish();
}

TEST(FormReader, ReadsFieldsAndFilesAndRefusesTooManyPartsLeavingNoFiles)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string folder = temp.path().toStdString();
    {
        // The inner block ends the reader's life before the folder is checked again, since the
        // files are expected to go with it.
        FormReader reader(1 << 20, folder, "b");
        const std::string body =
            Part("token", "", "tok") + Part("file", "../../a.pdf", "%PDF-1.4 bytes") + "--b--\r\n";
        ASSERT_EQ(Read(reader, body), BodyOutcome::kRead);
        EXPECT_EQ(reader.fields["token"], "tok");
        ASSERT_EQ(reader.files.size(), 1u);
        // The 14 characters of the content; the line break after them belongs to the next
        // delimiter.
        EXPECT_EQ(reader.files[0].size, 14);
        // The sender's file name is kept as a name, never used as a path.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 1);
    }
    EXPECT_TRUE(QDir(temp.path()).isEmpty());

    for (const bool as_files : {false, true}) {
        SCOPED_TRACE(as_files ? "files" : "fields");
        FormReader reader(1 << 20, folder, "b");
        std::string body;
        // The loop includes kMaxFormParts itself and so writes one part too many. Each part has
        // its own name, so no two fields fall together and hide the count.
        for (std::size_t i = 0; i <= kMaxFormParts; ++i)
            body += Part("f" + std::to_string(i), as_files ? "x" : "", "1");
        EXPECT_EQ(Read(reader, body + "--b--\r\n"), BodyOutcome::kTooLarge);
        EXPECT_LE(reader.files.size() + reader.fields.size(), kMaxFormParts);
    }
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

// A part's head (and the padding after a boundary) is taken up to its bound
// and refused past it, the same whether the body came in one read or in
// pieces: how the network cut a body must not decide whether it is read.
TEST(MultipartStream, BoundsAHeadTheSameInOneReadAsInPieces)
{
    const std::size_t bound = MultipartStream::kMaxHead;
    const std::string field = "Content-Disposition: form-data; name=\"f\"";
    // Pads the field line with spaces to exactly size characters. The size must be no less than
    // the field's own, or the unsigned subtraction wraps round.
    const auto head_of = [&](std::size_t size) { return field + std::string(size - field.size(), ' '); };
    struct Case {
        const char* what;
        std::string body;
        bool taken;
    };
    const Case cases[] = {
        {"head at its bound", "--b\r\n" + head_of(bound) + "\r\n\r\nv\r\n--b--", true},
        {"head one past", "--b\r\n" + head_of(bound + 1) + "\r\n\r\nv\r\n--b--", false},
        {"padding at the bound", "--b" + std::string(bound, ' ') + "\r\n\r\nv\r\n--b--", true},
        {"padding one past", "--b" + std::string(bound + 1, ' ') + "\r\n\r\nv\r\n--b--", false},
    };
    for (const Case& c : cases) {
        // The whole body at once, then byte by byte, then in sevens, where delimiters are cut at
        // changing places.
        for (const std::size_t piece : {c.body.size(), std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            std::string content;
            MultipartStream stream(
                "b", [](const MultipartStream::PartHead&) { return true; },
                [&](const char* data, std::size_t size) {
                    content.append(data, size);
                    return true;
                });
            bool ok = true;
            for (std::size_t at = 0; at < c.body.size() && ok; at += piece)
                ok = stream.Feed(c.body.data() + at, std::min(piece, c.body.size() - at));
            // Feed may refuse along the way, or take every byte and leave the body incomplete;
            // either counts as not taken.
            EXPECT_EQ(ok && stream.Complete(), c.taken);
            if (c.taken)
                EXPECT_EQ(content, "v");
        }
    }
}

}  // namespace
}  // namespace velqo
