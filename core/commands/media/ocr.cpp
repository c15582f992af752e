// ocr: the text that morfanto-ocr recognises in one image.
#include "common/text.hpp"
#include "media_commands.hpp"
#include "ocr_languages.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

// The job id is "ocr-" followed by the image path, so two recognitions of the same image at once
// run under the same id.
Command ocr_command() {
  return {"ocr", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string path = args.text("path");
            const std::vector<std::string> languages = args.texts("languages");
            procs::RunRequest request;
            request.id = "ocr-" + path;
            request.program = procs::sidecar("morfanto-ocr");
            // The tool gets the image path, then one comma-joined list of language tags; an empty
            // language list gives an empty second argument.
            request.args = {path, ocr_language_tags(languages)};
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            // utf8_lossy yields plain text here, so whatever bytes the tool prints become text in
            // the answer.
            return Json(utf8_lossy(outcome.value().output));
          }};
}

}  // namespace morfanto::commands::media
