// The Python module rytmoclicker_pa: the engine's two classes for a Python host.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "rytmoclicker_pa.h"

namespace py = pybind11;

namespace {

using rvx::RytmoclickerBase;
using rvx::RytmoclickerPA;

bool interpreter_usable() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

// Calls the host's callable on the reporting thread, under the interpreter lock.
class PythonSink : public rvx::ClickSink {
public:
    explicit PythonSink(py::function fn) : fn_(std::move(fn)) {}
    ~PythonSink() override {
        if (!interpreter_usable()) {
            fn_.release();  // the interpreter is going away with the object
            return;
        }
        py::gil_scoped_acquire gil;
        fn_ = py::function();
    }
    void click(const rvx::ClickReport& r) override {
        if (!interpreter_usable()) return;
        py::gil_scoped_acquire gil;
        try {
            fn_(r.position, r.strength);
        } catch (py::error_already_set& e) {
            // Printed as an unraisable error; it must not end the reporting thread.
            e.discard_as_unraisable(fn_);
        }
    }
    const py::function& function() const { return fn_; }

private:
    py::function fn_;
};

// Releasing the last reference stops and closes a stream still open and joins the reporting
// thread, which may be waiting for the interpreter lock: let go of it meanwhile.
struct ReleasingDeleter {
    void operator()(RytmoclickerPA* engine) const {
        py::gil_scoped_release nogil;
        delete engine;
    }
};

}  // namespace

PYBIND11_MODULE(rytmoclicker_pa, m) {
    py::class_<RytmoclickerBase>(m, "RytmoclickerBase")
        .def("setBPM", [](RytmoclickerBase& self, std::uint16_t bpm) { self.setBPM(bpm); })
        .def("setClicks",
             [](RytmoclickerBase& self, const std::vector<std::uint8_t>& clicks) { self.setClicks(clicks); })
        .def("setDivision", [](RytmoclickerBase& self, std::uint8_t division) { self.setDivision(division); })
        .def("assignFloatAudio", [](RytmoclickerBase& self, std::uint8_t id,
                                    const std::vector<float>& samples) { self.assignFloatAudio(id, samples); })
        .def("setCallback", [](RytmoclickerBase& self, py::function fn) {
            auto current = std::dynamic_pointer_cast<PythonSink>(self.callback());
            if (current && current->function().is(fn)) return;
            self.setCallback(std::make_shared<PythonSink>(std::move(fn)));
        });

    py::class_<RytmoclickerPA, RytmoclickerBase, std::unique_ptr<RytmoclickerPA, ReleasingDeleter>>(m,
                                                                                                 "RytmoclickerPA")
        .def(py::init<>())
        .def("initializeAudio", &RytmoclickerPA::initializeAudio, py::call_guard<py::gil_scoped_release>())
        .def("destroyAudio", &RytmoclickerPA::destroyAudio, py::call_guard<py::gil_scoped_release>())
        .def("startMetronome", &RytmoclickerPA::startMetronome, py::call_guard<py::gil_scoped_release>())
        .def("stopMetronome", &RytmoclickerPA::stopMetronome, py::call_guard<py::gil_scoped_release>());
}
