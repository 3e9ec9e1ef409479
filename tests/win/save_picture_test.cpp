/*
 * Checks saving the shown picture as BMP or PNG, from the question for a name to the bytes on
 * disk. The fixture renders a viewer from random bytes and replaces the save dialog with a
 * function that gives a scripted answer. A test sets that answer, calls save(), then looks at the
 * message boxes caught and the files left. The answer is reached through one global pointer, so
 * the hook may run only while a fixture is alive. Expected BMP bytes come from encoding the same
 * viewer state again; PNG pixels are decoded and compared with the state's colours.
 */
#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstring>
#include <thread>

#include "foundation/guarded_heap.h"
#include "message_box_catcher.h"
#include "temp_folder.h"
#include "view/bmp.h"
#include "lister_win/save_picture.h"
#include "viewer_fixture.h"

namespace {

// The user at the save dialog: sees the proposed name, answers with a name
// or cancels.
struct DialogAnswer {
    bool accept = true;
    std::wstring chosen;
    // Counts from one, as the dialog's own index does: 1 is the BMP entry, 2 the PNG entry.
    DWORD filter = 1;
    // Copied as text while the dialog is up, because the answer is then written over the same
    // buffer.
    std::wstring proposed;
    OPENFILENAMEW seen{};
    int shown = 0;
};
// A global, since the hook has the plain signature of GetSaveFileNameW and gets no pointer to the
// fixture.
DialogAnswer* answer;

// Records first and answers second: the structure and the proposed name must be copied before the
// chosen name and filter replace them. A cancel returns FALSE with the caller's buffer and filter
// index untouched.
BOOL WINAPI answerDialog(OPENFILENAMEW* dialog) {
    answer->shown++;
    answer->seen = *dialog;
    answer->proposed = dialog->lpstrFile;
    if (!answer->accept) return FALSE;
    // Cuts a longer name to nMaxFile - 1 characters and ends it with a zero, so the caller's
    // buffer cannot overflow.
    lstrcpynW(dialog->lpstrFile, answer->chosen.c_str(), dialog->nMaxFile);
    dialog->nFilterIndex = answer->filter;
    return TRUE;
}

// Holds the viewer, the scripted dialog and the folder for one test. The members are built before
// the constructor's body runs, so the body can already take the dialog's address; the destructor
// puts the real dialog back.
class SaveBmp : public testing::Test {
protected:
    SaveBmp() : viewer(randomBytes(6912, 51)) {
        renderFrame(*viewer.state, false, false);
        // The file need not exist: the name serves as the source of the proposed export name, here
        // C:\pics\PIC.bmp.
        setFileName(*viewer.state, u"C:\\pics\\PIC.SCR");
        answer = &dialog;
        saveFileDialog = answerDialog;
    }
    ~SaveBmp() override { saveFileDialog = GetSaveFileNameW; }

    // Runs ask and write in order, on whichever thread calls it, and returns the boxes shown
    // meanwhile. A cancelled dialog skips the write, so the unset name buffer is not read then. An
    // empty result means nothing was reported, not that a file was written.
    std::vector<CaughtBox> save() {
        std::vector<CaughtBox> boxes;
        MessageBoxCatcher catcher(boxes);
        char16_t name[FileNameUnits];
        ExportType type = ExportType::bmp;
        if (askExportName(nullptr, *viewer.state, name, type)) writeExport(nullptr, *viewer.state, name, type);
        return boxes;
    }

    // Encodes the current state directly, without dialog or file, so a difference from the saved
    // file lies in the path between them. The encoder's block belongs to the caller: its bytes are
    // copied before guardedFree releases it.
    std::vector<uint8_t> expectedFile() {
        uint8_t* block = nullptr;
        size_t bytes = 0;
        const ViewerState& s = *viewer.state;
        EXPECT_FALSE(failed(encodeBmp(s.indexPixels, s.colours, s.colourCount, s.width, s.height, block, bytes)));
        std::vector<uint8_t> file(block, block + bytes);
        guardedFree(block);
        return file;
    }

    // The view as saved: each index's colour.
    std::vector<uint32_t> shownPixels() {
        const ViewerState& s = *viewer.state;
        std::vector<uint32_t> pixels(size_t(s.width) * s.height);
        // The pixels hold palette indexes, one byte each, so the colour table gives the value that
        // a decoded PNG must show.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = s.colours[s.indexPixels[i]];
        return pixels;
    }

    PlainViewer viewer;
    DialogAnswer dialog;
    TempFolder temp;
};

TEST_F(SaveBmp, WritesTheIndexImageUnderTheChosenName) {
    dialog.chosen = temp.path(L"out.bmp");
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(dialog.proposed, L"C:\\pics\\PIC.bmp");
    EXPECT_EQ(dialog.seen.Flags, DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN));
    EXPECT_EQ(dialog.seen.nMaxFile, 260u);
    EXPECT_STREQ(dialog.seen.lpstrDefExt, L"bmp");
    // The filter holds embedded zeros, so it is compared by length: 17 + 1 and 5 + 1 characters
    // for each of the two entries make 48, and the zero that ends the list makes 49.
    EXPECT_EQ(std::wstring(dialog.seen.lpstrFilter, 49),
              std::wstring(L"BMP image (*.bmp)\0*.bmp\0PNG image (*.png)\0*.png\0\0", 49));
    EXPECT_EQ(dialog.seen.nFilterIndex, 1u);
    std::vector<uint8_t> written = readBytes(temp.path(L"out.bmp"));
    // 256 by 192 pixels at 4 bits each take 24576 bytes; headers of 14 and 40 bytes and 16 palette
    // entries of 4 bytes add 118, giving 24694.
    EXPECT_EQ(written.size(), 24694u);
    EXPECT_EQ(written, expectedFile());
}

TEST_F(SaveBmp, ReplacesAnExistingFile) {
    dialog.chosen = temp.path(L"old.bmp");
    // Longer than the 24694 bytes of the new file, so an overwrite that did not shorten the file
    // would leave a tail and fail the comparison.
    writeBytes(dialog.chosen, std::vector<uint8_t>(100000, 1));
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(readBytes(dialog.chosen), expectedFile());
}

TEST_F(SaveBmp, CancelWritesAndShowsNothing) {
    dialog.accept = false;
    dialog.chosen = temp.path(L"never.bmp");
    EXPECT_TRUE(save().empty());
    // One showing proves that the dialog was reached and cancelled; without this, a save that
    // never asked would pass too.
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(fileExists(dialog.chosen));
}

// Only the part after the last dot of the file name is replaced. A dot in a folder name does not
// count, so C:\A.B\SCREEN stays without an extension, while the bare dot of PIC. is completed to
// PIC.bmp.
TEST_F(SaveBmp, ProposedNames) {
    struct Case {
        const char16_t* fileName;
        const wchar_t* proposed;
    } cases[] = {
        {u"C:\\A.B\\SCREEN", L"C:\\A.B\\SCREEN"},
        {u"C:\\X\\PIC.", L"C:\\X\\PIC.bmp"},
        {u"C:\\X\\a.b.scr", L"C:\\X\\a.b.bmp"},
    };
    // The proposal is recorded before the cancel takes effect, so the names can be checked without
    // writing files.
    dialog.accept = false;
    for (const Case& c : cases) {
        setFileName(*viewer.state, c.fileName);
        save();
        EXPECT_EQ(dialog.proposed, c.proposed);
    }
}

TEST_F(SaveBmp, UnopenableNameShowsTheSystemsText) {
    // Both types are tried, as each must turn the failed open into a single box.
    for (const wchar_t* name : {L"no such folder\\x.bmp", L"no such folder\\x.png"}) {
        dialog.chosen = temp.path(name);
        std::vector<CaughtBox> boxes = save();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].text, systemText(ERROR_PATH_NOT_FOUND)) << name;
        EXPECT_EQ(boxes[0].caption, L"Mirel plugin");
    }
}

// Looks only at the signature and the size in the header: 8 signature bytes, then 4 of chunk
// length and 4 of chunk type, put the width at 16 and the height at 20. The length test comes
// first and keeps the later reads inside the file.
bool isPng(const std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    // The top byte is widened to unsigned before its shift by 24, which could otherwise reach the
    // sign bit of an int. 256 is stored as 0, 0, 1, 0.
    auto bigEndian = [&](size_t at) { return uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]; };
    return file.size() > 24 && std::memcmp(file.data(), signature, 8) == 0 && bigEndian(16) == width &&
           bigEndian(20) == height;
}

// A PNG file's pixels as 0x00RRGGBB, top row first, decoded by WIC.
std::vector<uint32_t> pngPixels(const std::wstring& path) {
    std::vector<uint32_t> pixels;
    // The result is kept because only a successful start is paired with CoUninitialize; a thread
    // already in the other model gives a failure here, yet has COM running.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    // The chain stops at the first failure and leaves the later pointers null. The result is then
    // empty, which cannot equal a picture's pixels, so the calling test fails.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height))) {
        pixels.resize(size_t(width) * height);
        if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(pixels.data()))))
            pixels.clear();
        // The fourth byte of this format carries no colour and may hold anything, so it is cleared
        // before pixels are compared as whole numbers.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    // The objects go before COM is ended, those made last first; the null test covers a chain that
    // stopped early.
    for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (object) object->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return pixels;
}

// The type follows the name's extension, else the chosen filter. Pillow
// reads the PNG back equal to the BMP of the same view (ctest's
// png_readback, from the folder MIREL_EXPORT_SAMPLES names).
TEST_F(SaveBmp, PngByTheNameOrTheFilter) {
    // The first two rows show that an extension counts in either case, and c.bmp that it wins over
    // the PNG filter. The .pic rows differ only in the filter, which decides for an unknown
    // extension.
    struct Case {
        const wchar_t* name;
        DWORD filter;
        bool png;
    } cases[] = {{L"a.png", 1, true}, {L"b.PNG", 1, true}, {L"c.bmp", 2, false}, {L"d.pic", 2, true}, {L"e.pic", 1, false}};
    for (const Case& c : cases) {
        dialog.chosen = temp.path(c.name);
        dialog.filter = c.filter;
        EXPECT_TRUE(save().empty()) << c.name;
        const std::vector<uint8_t> written = readBytes(dialog.chosen);
        EXPECT_EQ(isPng(written, 256, 192), c.png) << c.name;
        if (!c.png) {
            EXPECT_EQ(written, expectedFile()) << c.name;
        } else {
            EXPECT_EQ(pngPixels(dialog.chosen), shownPixels()) << c.name << ": the view's pixels";
        }
    }
    // Without the variable the test ends here, its own checks done. The folder may exist from an
    // earlier run, so the result of creating it is ignored, and the copies replace older ones.
    if (const wchar_t* samples = _wgetenv(L"MIREL_EXPORT_SAMPLES")) {
        CreateDirectoryW(samples, nullptr);
        const std::wstring folder = samples;
        ASSERT_TRUE(CopyFileW(temp.path(L"a.png").c_str(), (folder + L"\\view.png").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(temp.path(L"c.bmp").c_str(), (folder + L"\\view.bmp").c_str(), FALSE));
    }
}

// A host thread with COM set up already, in either model: a PNG save
// leaves COM's count on it as it was (one CoUninitialize then ends it).
TEST_F(SaveBmp, APngSaveLeavesTheThreadsComAsItWas) {
    for (DWORD model : {DWORD(COINIT_APARTMENTTHREADED), DWORD(COINIT_MULTITHREADED)}) {
        dialog.chosen = temp.path(L"com.png");
        // Failure values to begin with: an ASSERT inside the thread leaves only the lambda, and
        // the checks after join() then fail as well.
        HRESULT during = E_FAIL, afterwards = E_FAIL;
        std::vector<CaughtBox> boxes;
        std::thread host([&] {
            ASSERT_EQ(CoInitializeEx(nullptr, model), S_OK);
            boxes = save();
            during = CoInitializeEx(nullptr, model);  // S_FALSE: still set up, in the same model
            // S_FALSE also adds to the thread's count, so the probe has to be undone before the
            // host's own end.
            if (SUCCEEDED(during)) CoUninitialize();
            CoUninitialize();
            afterwards = CoInitializeEx(nullptr, model);  // S_OK: the host's one end ended it
            if (SUCCEEDED(afterwards)) CoUninitialize();
        });
        host.join();
        EXPECT_TRUE(boxes.empty()) << model;
        EXPECT_EQ(during, S_FALSE) << "model " << model << ": COM still the host's after the save";
        EXPECT_EQ(afterwards, S_OK) << "model " << model << ": no start of the save's left over";
        EXPECT_TRUE(isPng(readBytes(dialog.chosen), 256, 192)) << model;
    }
}

// /tmp/mirel-full is a 16 KiB file system (made by tools/setup.sh): the
// 24694-byte BMP cannot be written whole.
TEST_F(SaveBmp, FailedWriteLeavesNoFileBehind) {
    ASSERT_TRUE(fileExists(L"Z:\\tmp\\mirel-full")) << "run tools/setup.sh to make the full disk";
    // A noise picture's PNG does not fit either (about 20 KB).
    for (const wchar_t* name : {L"Z:\\tmp\\mirel-full\\full.bmp", L"Z:\\tmp\\mirel-full\\full.png"}) {
        dialog.chosen = name;
        std::vector<CaughtBox> boxes = save();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].text, systemText(ERROR_DISK_FULL)) << name;
        // Neither name existed before, so anything found here would be the start of a broken
        // picture.
        EXPECT_FALSE(fileExists(dialog.chosen)) << name;
    }
    // A file already there, chosen to be replaced, is kept as it was.
    dialog.chosen = L"Z:\\tmp\\mirel-full\\kept.bmp";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    writeBytes(dialog.chosen, old);
    EXPECT_EQ(save().size(), 1u);
    EXPECT_EQ(readBytes(dialog.chosen), old) << "the old file lost to a write that failed";
    // This folder outlasts the test, unlike the temporary one, and a file left in it would take
    // room from later runs.
    DeleteFileW(dialog.chosen.c_str());
}

}  // namespace
