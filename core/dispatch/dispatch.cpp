/*
 * Routes a shell's command call to the command with exactly its name and answers it with the
 * body's result. Lookup is a linear scan of the table. Commands marked to run on the dispatcher
 * run inline on the calling thread; the others are submitted to the shared blocking pool, with the
 * call moved into the task. run_and_answer turns each body's result or exception into the call's
 * answer. On the exit run event, every job the process runner still lists is killed.
 */
#include "dispatch.hpp"

#include <exception>

#include "blocking_pool.hpp"
#include "command.hpp"
#include "procs/procs.hpp"

namespace morfanto {
namespace {

// Names compare byte for byte and the first match wins; null means the call is not taken.
const Command* find_command(const CommandTable& table, const std::string& name) {
  for (const Command& command : table)
    if (command.name == name) return &command;
  return nullptr;
}

// Json and Bytes results are answered as they are; any other alternative is read as an Error and
// answered with its message.
void answer_with(Answer& answer, CommandResult result) {
  if (auto* json = std::get_if<Json>(&result))
    answer.json(*json);
  else if (auto* bytes = std::get_if<Bytes>(&result))
    answer.bytes(std::move(*bytes));
  else
    answer.error(std::get<Error>(result).message());
}

// Runs a body and answers its call. Argument errors answer with their text; any other fault is
// the runtime's failure, and only this call is affected.
void run_and_answer(const Command& command, const CommandCall& call) {
  Answer& answer = *call.answer;
  try {
    answer_with(answer, command.body(Args(call)));
  } catch (const ArgumentError& e) {
    answer.error(e.what());
  } catch (const std::exception& e) {
    // Every exception type from the body is caught here, so a fault becomes an error answer for
    // this call only; the text names the command and keeps the exception's message.
    answer.error("Il comando " + call.name + " è fallito per un errore interno: " + e.what());
  } catch (...) {
    answer.error("Il comando " + call.name + " è fallito per un errore interno");
  }
}

}  // namespace

bool dispatch_command(CommandCall call) {
  return dispatch_command_in(command_table(), std::move(call));
}

bool dispatch_command_in(const CommandTable& table, CommandCall call) {
  const Command* command = find_command(table, call.name);
  if (command == nullptr) return false;

  if (command->runs_on == RunsOn::Dispatcher) {
    run_and_answer(*command, call);
    return true;
  }

  // The answer and the name are copied before the call is moved into the task, because the refusal
  // message below needs them after the move.
  const std::shared_ptr<Answer> answer = call.answer;
  const std::string name = call.name;
  const bool started = BlockingPool::shared().submit(
      [command, call = std::move(call)]() { run_and_answer(*command, call); });
  // A refused submission still answers the call, with an error; true is returned anyway because
  // the name was found and the call was taken.
  if (!started) answer->error("Impossibile avviare il comando " + name + ": nessun thread libero");
  return true;
}

void on_exit(RunEvent event) {
  if (event != RunEvent::Exit) return;
  for (const procs::JobId& id : procs::running_ids()) procs::kill(id);
}

}  // namespace morfanto
