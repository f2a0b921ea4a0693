# Top-level driver: `make test` installs what is missing, configures, builds and runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
TSAN_BUILD ?= build-tsan
# ThreadSanitizer shards run at once: each instrumented process takes several times the memory
# and threads of a release one.
TSAN_JOBS ?= 8
# Compiles go through ccache when it is installed (make deps installs it). Paths are hashed
# relative to the tree, so a fresh clone in another folder reuses the objects of earlier builds
# on this machine; without ccache every build is a cold one.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
endif

.PHONY: all deps configure build console test sanitize tsan clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BENCH=ON $(LAUNCHER) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the console program and the libraries it links: the quick way to a first run.
console: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Varnoke8n

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOKE_SANITIZE=ON -DVARNOKE_BENCH=OFF $(LAUNCHER) > /dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@bash scripts/run-checked-tests.sh $(SAN_BUILD) $(JOBS)

# ThreadSanitizer over the tests of the threaded code: the thread table, threads, locks,
# worker teams, trace stacks and every test that runs kernels on a team; VarnokeTest runs the
# console program end to end (its runs are built with the same checks). Reports from inside
# the wx library itself are suppressed (scripts/tsan.supp says why, entry by entry).
TSAN_TESTS = BThreadTest StatusPlotTest SparseCholeskyTest ConfigTest DoPlotStatusDrawTest PDEAskActionsTest MutexTest ProgramLogTest ServiceThreadVectorTest SharedServiceTest TraceStackTest \
             DColMatrixTest MathWorkTest MatrixHeaderTest matrixpoolTest VectorOpsTest \
             VectorPoolTest SparseCGTest SparseMatrixProductsTest SparseMatrixTest \
             LevelScheduleTest SparseMatrixFactorTest FactoredPreconditionerTest SplitTransfersTest HeapOrderTest TeamTrianglesTest PackedTrianglesTest SplitOrthominTest \
             HandoffPassesTest HookedProductTest KrylovKernelsTest WorkSplitTest \
             MatrixSnapshotTest SparseCGReuseTest SparseMatrixAnalysisTest \
             TaskListTest PDEThreadTest PDEDataTest ControlParseTest ConsoleTasksTest \
             DoPlotMeshesTest TeamPlotValuesTest ControlStageEndTest TimeExamplesTest CellPatternTest CouplingAssemblyTest OrderedLoadsTest ResidualAssemblyTest VarnokeTest \
             CompMeshConvertTeamTest PlotMeshLinearizeTeamTest PlotMeshCopyTeamTest FitFieldItemTest FitTeamTest \
             InitialValTest TransferRowsTest PatchOrderTest PatchSolvesTest CouplingMotionTest \
             SparseCGNearBuildTest DebugMeshTest DebugDrawerBindingTest
# The longest 3D console examples repeat the threaded paths shorter ones already take under
# ThreadSanitizer; the release and checked runs keep them.
TSAN_SKIP = VarnokeTest.TheCoaxialCylindersExampleHoldsTheLogarithm:VarnokeTest.TheLayeredExamplesSecondRunsImportTheSavedMesh
# The desktop program's threaded path (message boxes of worker threads), on a private X server.
TSAN_GUI_TESTS = DialogTest DesktopTasksTest NotebookTest RunCommandsTest PDEPanelTest SidePanelWindowTest
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOKE_TSAN=ON -DVARNOKE_BENCH=OFF $(LAUNCHER) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS) $(TSAN_GUI_TESTS)
	@TSAN_SKIP=$(TSAN_SKIP) bash scripts/run-tsan.sh $(TSAN_BUILD)/tests $(CURDIR)/scripts/tsan.supp $(TSAN_JOBS) 4 $(TSAN_TESTS)
	@cd $(TSAN_BUILD)/tests && for t in $(TSAN_GUI_TESTS); do \
	    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	      $(CURDIR)/tests/support/gui-session.sh ./$$t --gtest_brief=1 || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
