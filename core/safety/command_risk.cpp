#include "safety/command_risk.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/program_rules.h"
#include "safety/shell_syntax.h"

namespace tessaron {
namespace {

using enum McpRiskLevel;

constexpr int depth_limit = 5;
// A script can make a rule fire a million times, and people have to read the reasons.
constexpr size_t most_repeated_reasons = 32;
constexpr size_t most_reasons = 128;

/// Whether the segment starts one of `programs`.
bool starts_program(std::string_view segment, std::string_view programs) {
    return std::ranges::any_of(split_shell_words(segment), [&](const ShellWords& words) {
        const auto program = unwrap_command_words(words).program_words;
        return !program.empty() && is_one_of(program_name(program[0]), programs);
    });
}

class Classifier {
public:
    void classify(std::string_view text, int depth) {
        if (depth >= depth_limit) return note(high, "检测到多层嵌套 Shell 执行");
        if (text.contains(":(){") || text.contains(":() {")) note(critical, "检测到 Fork 炸弹特征");
        for (const std::string_view inner : find_substitutions(text)) {
            note(high, "包含命令替换或进程替换 ($(...) / `...` / <(...))");
            classify(inner, depth + 1);
        }
        const auto segments = split_command_segments(text);
        std::string_view source;
        for (const std::string_view segment : segments) {
            // What a group puts out is what its last command does.
            if (is_one_of(segment, "} ) fi done esac")) continue;
            check_pipe(std::exchange(source, segment), segment);
        }
        for (const std::string_view segment : segments) classify_segment(segment, depth);
    }

    CommandRiskAnalysis finish() {
        if (analysis_.risk_level == critical || command_count_ != 1) analysis_.suggested_prefix.reset();
        return std::move(analysis_);
    }

private:
    void check_pipe(std::string_view source, std::string_view sink) {
        if (!starts_program(sink, "sh zsh bash dash perl python python3")) return;
        if (const std::string lower = ascii_lower(source); lower.contains("base64") || lower.contains("xxd -r")) {
            note(critical, "检测到编码混淆管道执行 (base64/xxd | shell)");
        } else if (starts_program(source, "curl wget")) {
            note(critical, "检测到远程脚本管道执行 (curl/wget | shell)");
        }
    }

    void classify_segment(std::string_view segment, int depth) {
        const auto commands = split_shell_words(segment);
        const std::string lower = ascii_lower(segment);
        bool sql_checked = false;
        for (const ShellWords& words : commands) {
            ++command_count_;
            const UnwrappedCommand command = unwrap_command_words(words);
            if (command.nested) {
                note(high, "包含子 Shell 动态执行 (bash -c / eval)");
                classify(*command.nested, depth + 1);
            }
            if (command.program_words.empty()) continue;
            if (!std::exchange(sql_checked, true)) check_sql(lower);
            // Several commands are each searched in their own words, which keeps the work linear.
            const std::string own = commands.size() == 1 ? lower : ascii_lower(fmt::to_string(fmt::join(words, " ")));
            for (RiskFinding& finding : apply_program_rules(command.program_words, own)) {
                note(finding.level, std::move(finding.reason));
            }
            if (!command.nested) suggest_prefix(command.program_words);
        }
    }

    void check_sql(std::string_view lower) {
        if (lower.contains("drop database") || lower.contains("drop schema") || lower.contains("drop table") ||
            lower.contains("truncate table")) {
            note(critical, "检测到高危数据库销毁语句 (DROP / TRUNCATE)");
        } else if (lower.contains("delete from") && !lower.contains(" where ")) {
            note(critical, "检测到无 WHERE 条件的全表 DELETE 语句");
        }
    }

    void suggest_prefix(std::span<const std::string> words) {
        const bool has_subcommand = words.size() > 1 && !words[1].starts_with('-');
        analysis_.suggested_prefix = non_blank(has_subcommand ? words[0] + ' ' + words[1] : words[0]);
    }

    void note(McpRiskLevel level, std::string reason) {
        raise_to(analysis_.risk_level, level);
        auto& reasons = analysis_.reasons;
        if (reasons.size() >= most_reasons) return;
        if (reasons.size() >= most_repeated_reasons && std::ranges::count(reasons, reason) > 0) return;
        reasons.push_back(std::move(reason));
    }

    CommandRiskAnalysis analysis_;
    size_t command_count_ = 0;
};

}  // namespace

CommandRiskAnalysis analyze_command_risk(std::string_view command) {
    Classifier classifier;
    classifier.classify(command, 0);
    return classifier.finish();
}

}  // namespace tessaron
