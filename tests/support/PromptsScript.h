#pragma once
// A scripted Prompts service for the life of a test: questions are answered from its queues
// and every message is recorded; the previous service comes back at the end.

#include "store/base/Prompts.h"

#include <memory>

namespace testutil
{

class PromptsScript
{
  public:
    PromptsScript()
    {
        auto script = std::make_unique<corvanel::ScriptedPrompts>();
        m_script = script.get();
        m_previous = corvanel::Prompts::install(std::move(script));
    }
    ~PromptsScript() { corvanel::Prompts::install(std::move(m_previous)); }
    PromptsScript(const PromptsScript &) = delete;
    PromptsScript &operator=(const PromptsScript &) = delete;

    corvanel::ScriptedPrompts *operator->() const { return m_script; }

  private:
    corvanel::ScriptedPrompts *m_script = nullptr;
    std::unique_ptr<corvanel::Prompts> m_previous;
};

} // namespace testutil
