#include "safety/program_files.h"

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/hidden_code.h"
#include "safety/sql_statements.h"

namespace tessaron {
namespace {

using Words = std::span<const std::string>;
using enum ProgramFileReader;

/// Where a file named so is the program's standard input, which the input's own rating reads.
bool is_standard_input(std::string_view word) {
    return is_one_of(word, "- /dev/stdin /dev/fd/0 /proc/self/fd/0");
}

/// Tools whose recipe, project file or install scripts run any command, and the words that make them only report.
/// A tool given anything else runs what its files in the working folder say, which the text does not show.
struct Recipe {
    std::string_view programs;
    /// Subcommands or options, as the first operand or the only options, that run nothing of the project's.
    std::string_view reporting;
    /// Options before the subcommand that take the next word as their value.
    std::string_view value_options = "";
    /// Subcommands that run the project's scripts unless told not to by `--ignore-scripts`.
    std::string_view scripted = "";
    /// Whether the tool given no subcommand builds, as `make` does, rather than print its help.
    bool no_subcommand_runs = true;
    /// Options anywhere, with their value attached or after them, that name a program the tool runs: `pip --python`,
    /// `go vet -vettool`, go's external linker.
    std::string_view program_options = "";
};

/// The tools that take no subcommand: an operand such as `make help` is a target of the project's, and a short option
/// such as `-v` is only what each of them says it is (verbose for many, which builds as well). A tool that reads its
/// project's code to report at all (pytest's conftest, a wrapper that fetches the build it names) reports nothing.
constexpr Recipe recipes[] = {
    {"make gmake remake meson muon qmake", "--version -v --help -h", "", "", true},
    {"ninja samu cmake ctest bitbake earthly redo nox xmake ansible-playbook molecule", "--version --help -h"},
    {"bmake pmake waf premake5 doit bazel bazelisk buck buck2", "--version"},
    {"scons", "--version -v -H"},
    {"just inv invoke fab rake", "--version -V --help -h"},
    {"task", "--version --help -h"},
    {"ant", "-version --version -help -h --help"},
    {"gradle", "--version -v --help -h"},
    {"mage", "-version -h --help"},
    // The launchers of these read the project's JVM options (`.mvn/jvm.config`, `.jvmopts`), its release of the tool
    // (`yarnPath`) or its test set-up before they print anything.
    {"mvn mvnw gradlew sbt lein tox pytest py.test", ""},
    // Every one of them, `--version` too, is a proxy that runs the toolchain that the folder's `rust-toolchain.toml`
    // (or one of its parents') names, which may be a path; cargo then asks the rustc that `.cargo/config.toml` names.
    {"cargo rustc rustdoc rustfmt cargo-fmt cargo-clippy clippy-driver rust-analyzer rust-gdb rust-lldb cargo-miri "
     "rls rustup",
     ""},
    // A plan or a check runs the configuration's `external` data programs and the providers that the folder's
    // `.terraform` or the user's `.terraformrc` hold; terragrunt's files run hooks and `run_cmd` at any command, and
    // pulumi's and the cdk's commands run the project's program.
    {"terraform tofu", "version -version --version -v -help --help -h fmt init providers output state workspace get",
     "", "", false},
    {"terragrunt", "--version -version -v --help -help -h"},
    {"pulumi", "version --version help --help -h whoami login logout config stack plugin", "-C --cwd -s --stack", "",
     false},
    {"cdk cdktf", "--version --help -h doctor", "", "", false},
    {"go", "version help env list doc fmt vet mod work build install clean bug telemetry fix", "-C", "", false,
     "-toolexec --toolexec -exec --exec -vettool --vettool -extld --extld -extar --extar"},
    {"npm pnpm bun",
     "ls list ll la view info v show search outdated audit help doctor config get whoami ping prefix "
     "root bin fund explain why completion login logout adduser access owner team token profile "
     "dist-tag deprecate star stars unstar query cache --version -v --help -h",
     "--prefix -C --dir --cwd --filter -F", "install i in ins add ci clean-install ic it cit install-test rebuild rb",
     false, "--browser --viewer"},
    // Any yarn runs the release of itself that the project's `.yarnrc.yml` names.
    {"yarn", ""},
    {"pip pip3", "list show freeze check search help config index inspect debug cache hash --version -V --help -h",
     "--log --proxy --cert --cache-dir", "", false, "--python"},
    {"uv", "--version -V --help -h help version self cache python", "--directory --project --cache-dir"},
    // Their other subcommands find the project's interpreter (`.venv`, `.pdm-python`) and run it.
    {"poetry pdm hatch pipenv rye", "--version -V --help -h help version config search"},
    // bundler runs the project's Gemfile, which is Ruby, for every subcommand; composer its installed plugins.
    {"bundle bundler", "version --version -v help --help -h"},
    {"composer", "--version -V --help -h"},
    {"dotnet", "--version --info --list-sdks --list-runtimes help --help -h -? sdk"},
    {"mix rebar3", "--version"},
    {"stack cabal dune opam nimble zig swift", "--version --help -h help version"},
    {"deno", "--version -V --help -h help version info doc fmt lint check types completions"},
    {"docker-compose podman-compose", "ps ls logs config images top version port events exec --version -v --help -h",
     "-f --file -p --project-name --project-directory --env-file --profile", "", false},
    {"crontab", "-l -e -r -i --help -h -V"},
    // ansible reads the working folder's `ansible.cfg`, whose plugin folders it loads, and runs an inventory that is
    // a program.
    {"ansible ansible-inventory ansible-console ansible-pull", "--version --help -h"},
    // nix's expressions run a shell's hook, a flake's program or a build of the project's.
    {"nix-shell nix-build", "--version --help"},
    {"nix", "--version --help help search path-info show-config log why-depends hash", "", "", false},
};

/// Programs that run the program file that their first operand names, besides the shells and interpreters, and the
/// options before it that take a value.
constexpr std::pair<std::string_view, std::string_view> file_runners[] = {
    {"ipython ipython3 jython micropython coffee raku perl6 rakudo escript runghc runhaskell kotlin dart crystal pwsh "
     "powershell iex csi gosh chibi-scheme chez scheme petite janet fennel hy pike newlisp regina rexx wren io nim "
     "elvish nu xonsh ocaml bb kotlinc kotlinc-jvm",
     ""},
    {"ld.so ld-linux.so.2 ld-linux-x86-64.so.2 ld-linux-aarch64.so.1 ld-musl-x86_64.so.1 wine wine64 mono qemu-x86_64 "
     "qemu-aarch64 qemu-arm box64",
     "--library-path --preload --argv0 --audit"},
    {"java", "-cp -classpath --class-path -p --module-path --add-modules -d -javaagent"},
    {"tcc", "-o -I -L -l -D"},
};

/// Servers and task runners that import the project's modules from the folder they start in.
constexpr std::string_view module_runners =
    "gunicorn uvicorn hypercorn daphne uwsgi flask celery streamlit django-admin waitress-serve twistd jupyter "
    "papermill locust dramatiq rq huey manage.py";

/// docker and podman run a project's compose file as `compose`, with its own options after it.
constexpr std::string_view compose_hosts = "docker podman nerdctl";

/// A recipe's tool and what it is told: whether it runs the project's files.
bool runs_recipe(const Recipe& recipe, std::string_view name, Words arguments) {
    // `-vettool=./x`, `--python ./x`, and go's `-ldflags '-linkmode external -extld ./x'`, whose words are its own.
    if (!recipe.program_options.empty() && std::ranges::any_of(arguments, [&](const std::string& argument) {
            return std::ranges::any_of(split_words(argument), [&](std::string_view word) {
                return std::ranges::any_of(split(word, "="), [&](std::string_view part) {
                    return part.starts_with('-') && is_one_of(part, recipe.program_options);
                });
            });
        })) {
        return true;
    }
    size_t i = 0;
    while (i < arguments.size() && arguments[i].starts_with('-')) {
        const std::string& word = arguments[i];
        // An option alone, such as `make --version`, may be all there is.
        if (is_one_of(word, recipe.reporting) && arguments.size() == 1) return false;
        i += !word.contains('=') && is_one_of(word, recipe.value_options) ? 2 : 1;
    }
    // The tools that name a file or a folder to install from with the file's name, as `crontab jobs`.
    if (name == "crontab") {
        for (size_t at = 0; at < arguments.size(); ++at) {
            if (arguments[at] == "-u") {
                ++at;
            } else if (!arguments[at].starts_with('-')) {
                return true;
            }
        }
        return false;
    }
    if (i >= arguments.size()) {
        // `yarn` alone installs, `make` alone builds; `npm` alone prints its help.
        return recipe.no_subcommand_runs && !(arguments.size() == 1 && is_one_of(arguments[0], recipe.reporting));
    }
    const std::string& sub = arguments[i];
    const Words rest = arguments.subspan(i + 1);
    if (is_one_of(sub, recipe.scripted)) {
        return !std::ranges::any_of(rest, [](const std::string& word) { return word == "--ignore-scripts"; });
    }
    if (!is_one_of(sub, recipe.reporting)) return true;
    // `npm audit fix` installs, and so runs the scripts; go builds with its compiler alone.
    if (sub == "audit" && std::ranges::any_of(rest, [](const std::string& word) { return word == "fix"; })) return true;
    // `go env -w CC=./x` or `GOFLAGS=-toolexec=./x`: what every later build runs.
    if (name == "go" && sub == "env" &&
        std::ranges::any_of(rest, [](const std::string& word) { return is_one_of(word, "-w -u"); })) {
        return true;
    }
    return false;
}

/// Options of an interpreter that take the next word as their value, and those of them whose value is a file or a
/// module that it loads and runs before its program.
struct InterpreterOptions {
    std::string_view family;
    std::string_view inline_code;  ///< options whose value is the program: there is no program file then
    std::string_view valued;
    std::string_view loading;      ///< among `valued`, or given with `=`: what they name is run too
    std::string_view module = "";  ///< an option whose value names a module to run from the search path
};

constexpr InterpreterOptions interpreter_options[] = {
    {"python", "-c", "-W -X -Q", "", "-m"},
    {"pypy", "-c", "-W -X -Q", "", "-m"},
    // perl's -x, -i, -l, -0 and -C take a value only attached to them.
    {"perl", "-e -E", "-I", "", "-M -m"},
    {"ruby", "-e", "-I -r -C -E -F -K -x -T", "-r", ""},
    {"node", "-e -p --eval --print",
     "-r --require --import --loader --experimental-loader -C --conditions "
     "--input-type --title --env-file --inspect-port --stack-size --max-old-space-size --run",
     "-r --require --import --loader --experimental-loader", ""},
    {"nodejs", "-e -p --eval --print", "-r --require --import --loader --experimental-loader -C --conditions",
     "-r --require --import --loader --experimental-loader", ""},
    {"php", "-r -B -R -E -F", "-c -d -t -z -S -f", "-f", ""},
    {"lua", "-e", "-l", "", "-l"},
    {"luajit", "-e", "-l -j -O", "", "-l"},
    {"deno", "eval", "", "", ""},
    {"ipython", "-c", "", "", "-m"},
    {"ts-node", "-e -p --eval --print", "-r --require -P --project", "-r --require", ""},
    {"tsx", "-e -p --eval --print", "-r --require --import", "-r --require --import", ""},
    {"bun", "-e -p --eval --print", "-r --preload", "-r --preload", ""},
};

const InterpreterOptions* options_of(std::string_view name) {
    const std::string family = interpreter_family(name);
    const auto* found = std::ranges::find_if(interpreter_options, [&](const InterpreterOptions& options) {
        return options.family == family || options.family == name;
    });
    return found == std::end(interpreter_options) ? nullptr : found;
}

/// The program file of an interpreter, and the files it loads first. An option that hands it inline code, or one that
/// runs a module from its search path, leaves no file to read: the first is rated as its text, the second cannot be.
void read_interpreter_words(const std::string& name, Words arguments, std::vector<ProgramFile>& files,
                            bool& inline_code);

void interpreter_files(const std::string& name, Words arguments, std::vector<ProgramFile>& files) {
    const size_t before = files.size();
    bool inline_code = false;
    read_interpreter_words(name, arguments, files, inline_code);
    // Options that this table reads wrongly may have taken the program's name as their value: whatever operand there is
    // may be the program.
    const bool operands = std::ranges::any_of(arguments, [](const std::string& word) {
        // `R --file=x.R`: a long option's value may be the program too.
        if (word.starts_with("--") && word.contains('=')) return !word.ends_with('=');
        return !word.starts_with('-') && !is_standard_input(word);
    });
    if (files.size() == before && !inline_code && operands) files.push_back({recipe, "", name});
}

void read_interpreter_words(const std::string& name, Words arguments, std::vector<ProgramFile>& files,
                            bool& inline_code) {
    const InterpreterOptions* options = options_of(name);
    const auto attached = [](std::string_view word, std::string_view option) {
        // `-Mstrict`, `--require=x`, `-r./x`: a short option's value may follow it at once.
        if (option.starts_with("--")) return word.starts_with(option) && word.substr(option.size()).starts_with('=');
        return option.size() == 2 && word.size() > 2 && word.starts_with(option);
    };
    // deno and bun name what they do first: `deno run app.ts`, `bun run x.ts`.
    if (is_one_of(interpreter_family(name), "deno bun") && !arguments.empty() &&
        is_one_of(arguments[0], "run test bench serve x task")) {
        arguments = arguments.subspan(1);
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--") {
            if (i + 1 < arguments.size() && !is_standard_input(arguments[i + 1]))
                files.push_back({interpreter, arguments[i + 1], name});
            return;
        }
        if (word.size() < 2 || word[0] != '-') {
            if (!is_standard_input(word)) files.push_back({interpreter, word, name});
            return;
        }
        if (!options) continue;  // an interpreter whose options are not known: its first operand is its program
        for (const std::string_view option : split_words(options->inline_code)) {
            if (word == option || attached(word, option)) {
                inline_code = true;
                return;
            }
        }
        // A cluster such as `perl -ne` ends with the option that takes the program.
        if (word.size() > 2 && word[1] != '-' &&
            std::ranges::any_of(split_words(options->inline_code), [&](std::string_view option) {
                return option.size() == 2 && word.ends_with(option[1]);
            })) {
            inline_code = true;
            return;
        }
        // perl's and ruby's -S look for the program on the search path, not in the folder where the file was read.
        if (is_one_of(options->family, "perl ruby") && word[1] != '-' && word.contains('S')) {
            files.push_back({recipe, "", name});
            return;
        }
        const bool module = std::ranges::any_of(split_words(options->module), [&](std::string_view option) {
            return word == option || attached(word, option);
        });
        if (module) {
            // A module found on the search path, which may start in the working folder. python's is its program;
            // perl's and lua's are loaded before it.
            files.push_back({recipe, "", name});
            if (is_one_of(options->family, "python pypy ipython")) return;
            if (word.size() == 2) ++i;
            continue;
        }
        for (const std::string_view option : split_words(options->valued)) {
            const bool separate = word == option;
            if (!separate && !attached(word, option)) continue;
            const std::string_view value =
                separate ? (i + 1 < arguments.size() ? std::string_view(arguments[i + 1]) : "")
                         : std::string_view(word).substr(option.size() + (option.starts_with("--") ? 1 : 0));
            if (is_one_of(option, options->loading) && !value.empty()) {
                // A library by its path is a file; by its name, one of the search path's, which may be the folder.
                if (value.contains('/') || value.starts_with('.') || option == "-f") {
                    files.push_back({interpreter, std::string(value), name});
                    if (option == "-f") return;
                } else {
                    files.push_back({recipe, "", name});
                }
            }
            // php's `-d auto_prepend_file=...` runs a file before the program.
            if (option == "-d" && (value.contains("auto_prepend") || value.contains("auto_append"))) {
                files.push_back({recipe, "", name});
            }
            if (separate) ++i;
            break;
        }
    }
}

/// The first operand of a shell, `.` or `source`: its script, unless an option gave it its commands.
void shell_files(const std::string& name, Words arguments, std::vector<ProgramFile>& files) {
    const bool sources = name == "." || name == "source";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--") {
            if (i + 1 < arguments.size() && !is_standard_input(arguments[i + 1]))
                files.push_back({shell, arguments[i + 1], name});
            return;
        }
        if (!sources && word.size() > 1 && (word[0] == '-' || word[0] == '+')) {
            // `bash -c '...'` runs no file, `bash -s` reads its input; `-o name` takes a value.
            if (word[0] == '-' && word[1] != '-' && (word.contains('c') || word.contains('s'))) return;
            if (word.size() == 2 && (word[1] == 'o' || word[1] == 'O')) ++i;
            continue;
        }
        if (!is_standard_input(word)) files.push_back({shell, word, name});
        return;
    }
}

/// A database client's file of statements: `-f`, `--file`, `-i`, `--init-file`, `--source`.
void statement_files(const std::string& name, Words arguments, std::vector<ProgramFile>& files) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        std::optional<std::string_view> file;
        if (is_one_of(word, "-f --file -i --init-file --source --init -init") && i + 1 < arguments.size()) {
            file = arguments[++i];
        } else if (word.starts_with("--file=") || word.starts_with("--init-file=") || word.starts_with("--init=")) {
            file = std::string_view(word).substr(word.find('=') + 1);
        } else if (word.starts_with("-f") && word.size() > 2 && word[2] != '-') {
            file = std::string_view(word).substr(2);
        }
        if (file && !is_standard_input(*file)) files.push_back({statements, std::string(*file), name});
    }
}

/// awk's `-f`, `-i` and `-E` files, and sed's `-f`: the program then is no operand.
void option_files(const std::string& name, Words arguments, ProgramFileReader reader, std::string_view short_letters,
                  std::string_view long_options, std::vector<ProgramFile>& files) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--") return;
        std::optional<std::string_view> file;
        if (word.starts_with("--")) {
            const std::string_view option = std::string_view(word).substr(0, word.find('='));
            if (!is_one_of(option, long_options)) continue;
            if (word.contains('=')) {
                file = std::string_view(word).substr(word.find('=') + 1);
            } else if (i + 1 < arguments.size()) {
                file = arguments[++i];
            }
        } else if (word.size() > 1 && word[0] == '-') {
            // In a cluster such as `-nf FILE` the letter that takes a file ends it, or its value follows the letter.
            const size_t at = word.find_first_of(short_letters, 1);
            if (at == std::string::npos) continue;
            if (at + 1 < word.size()) {
                file = std::string_view(word).substr(at + 1);
            } else if (i + 1 < arguments.size()) {
                file = arguments[++i];
            }
        }
        if (file && !is_standard_input(*file)) files.push_back({reader, std::string(*file), name});
    }
}

}  // namespace

/// Every name that some rule above reads, for the many commands that none does.
static bool may_run_files(std::string_view name) {
    static const WordSet names = [] {
        WordSet all = WordSet::of(recipes, &Recipe::programs);
        all.add(module_runners);
        for (const auto& [programs, options] : file_runners) all.add(programs);
        for (const InterpreterOptions& options : interpreter_options) all.add(options.family);
        all.add(database_clients);
        all.add(awk_names);
        all.add(compose_hosts);
        all.add(". source sed gsed at batch busybox");
        return all;
    }();
    return names.contains(name) || is_shell(name) || is_interpreter(name);
}

std::vector<ProgramFile> program_files_run_by(Words program_words) {
    std::vector<ProgramFile> files;
    const std::string name = program_name(program_words[0]);
    if (!may_run_files(name)) return files;
    const Words arguments = program_words.subspan(1);
    // busybox runs its applet: `busybox sh x`, `busybox awk -f x`.
    if (name == "busybox" && !arguments.empty() && !arguments[0].starts_with('-')) {
        return program_files_run_by(arguments);
    }
    if (is_shell(name) || name == "." || name == "source") {
        shell_files(name, arguments, files);
    } else if (is_one_of(name, database_clients)) {
        statement_files(name, arguments, files);
    } else if (is_one_of(name, awk_names)) {
        option_files(name, arguments, awk, "fiE", "--file --include --exec --load", files);
    } else if (name == "sed" || name == "gsed") {
        option_files(name, arguments, sed, "f", "--file", files);
    } else if ((name == "at" || name == "batch")) {
        option_files(name, arguments, shell, "f", "", files);
    } else if (is_interpreter(name) || options_of(name)) {
        interpreter_files(name, arguments, files);
        // node's own runners: `node --test` runs the folder's tests, `node --run x` a script of the project's.
        if (is_one_of(interpreter_family(name), "node nodejs") &&
            std::ranges::any_of(arguments, [](const std::string& word) {
                return word == "--test" || word == "--run" || word.starts_with("--run=");
            })) {
            files.push_back({recipe, "", name});
        }
    } else if (const auto* runner =
                   std::ranges::find_if(file_runners, [&](const auto& entry) { return is_one_of(name, entry.first); });
               runner != std::end(file_runners)) {
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& word = arguments[i];
            if (word.starts_with('-')) {
                if (!word.contains('=') && is_one_of(word, runner->second)) ++i;
                continue;
            }
            // A class by its name is found on the search path, which starts in the working folder.
            if (name == "java" && !word.contains('/') && !word.contains('.')) {
                files.push_back({recipe, "", name});
            } else {
                files.push_back({interpreter, word, name});
            }
            break;
        }
    }
    if (is_one_of(name, module_runners)) files.push_back({recipe, "", name});
    // A tool that runs its project's recipe, whether it is named by its path (`./gradlew`) or found on the search path.
    const auto* found =
        std::ranges::find_if(recipes, [&](const Recipe& entry) { return is_one_of(name, entry.programs); });
    if (found != std::end(recipes) && runs_recipe(*found, name, arguments)) files.push_back({recipe, "", name});
    if (is_one_of(name, compose_hosts)) {
        // `docker --context x compose -f y.yml up`: the compose file may mount the host's root or run privileged.
        size_t i = 0;
        while (i < arguments.size() && arguments[i].starts_with('-')) {
            i += !arguments[i].contains('=') &&
                         is_one_of(arguments[i], "-c --context -H --host -l --log-level --config --url --connection")
                     ? 2
                     : 1;
        }
        if (i < arguments.size() && arguments[i] == "compose") {
            const Recipe& compose = *std::ranges::find_if(
                recipes, [](const Recipe& entry) { return entry.programs.starts_with("docker-compose"); });
            if (runs_recipe(compose, "compose", arguments.subspan(i + 1))) files.push_back({recipe, "", name});
        }
    }
    return files;
}

ProgramFile reader_of_executable(std::string_view text) {
    if (!text.starts_with("#!")) return {shell, "", "sh"};
    std::string_view line = text.substr(2, text.find('\n') - 2);
    auto words = split_words(trim(line));
    if (words.empty()) return {shell, "", "sh"};
    std::string reader = program_name(words[0]);
    size_t at = 0;
    // `#!/usr/bin/env -S perl -w`, `#!/usr/bin/env python3`.
    if (reader == "env") {
        at = 1;
        while (at < words.size() && words[at].starts_with('-')) ++at;
        reader = at < words.size() ? program_name(words[at]) : "";
    }
    if (is_shell(reader)) return {shell, "", reader};
    if (is_one_of(reader, awk_names)) return {awk, "", reader};
    if (reader == "sed" || reader == "gsed") return {sed, "", reader};
    if (is_one_of(reader, database_clients)) return {statements, "", reader};
    if (is_interpreter(reader)) return {interpreter, "", reader};
    return {interpreter, "", ""};
}

}  // namespace tessaron
