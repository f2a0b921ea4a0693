# Shared by regen-grammar.sh and check-grammar.sh: builds lalrgen and names the grammars it
# turns into tables. Sourced with the repository root as the working folder.
lalr_build=${LALR_BUILD:-build-lalr}
cmake -S scripts/lalr -B "$lalr_build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$lalr_build" > /dev/null
lalrgen="$lalr_build/lalrgen"
# Each grammar: folder, grammar file, tables source, report (all in the folder), the tables'
# name prefix and the include that names their header.
grammars=("src/engine/script PDEGrammar.txt PDEGrammarTables.cpp PDEGrammar.report PDEGrammarTables script/PDEGrammarTables.h")
