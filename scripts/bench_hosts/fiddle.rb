# What a call costs from Ruby through Fiddle: an integer call and a text call
# (its result copied by to_s, as its language page's program does), each as
# Fiddle::Function makes it by default (the interpreter's lock released
# around the call) and with need_gvl: true (kept); and a call of an empty
# Ruby method.
#   ruby fiddle.rb LIBRARY CALLS  (prints "runtime<TAB>way<TAB>ns")
require "fiddle"
library, calls = ARGV[0], Integer(ARGV[1])
REPETITIONS = 5

def per_call(calls, &run)
  run.call(calls / 10)
  times = Array.new(REPETITIONS) do
    start = Process.clock_gettime(Process::CLOCK_MONOTONIC, :nanosecond)
    run.call(calls)
    (Process.clock_gettime(Process::CLOCK_MONOTONIC, :nanosecond) - start).fdiv(calls)
  end
  times.sort[REPETITIONS / 2]
end

def report(way, calls, &run)
  puts format("Ruby Fiddle\t%s\t%.1f", way, per_call(calls, &run))
  $stdout.flush
end

def noop(channel) = channel

lib = Fiddle.dlopen(library)
ea = Fiddle::Function.new(lib["ea"], [Fiddle::TYPE_INT], Fiddle::TYPE_INT)
titre = Fiddle::Function.new(lib["titre"], [], Fiddle::TYPE_VOIDP)
ea_gvl = Fiddle::Function.new(lib["ea"], [Fiddle::TYPE_INT], Fiddle::TYPE_INT, need_gvl: true)
titre_gvl = Fiddle::Function.new(lib["titre"], [], Fiddle::TYPE_VOIDP, need_gvl: true)

report("no-op: an empty Ruby method", calls) { |n| n.times { noop(3) } }
report("ea(3)", calls) { |n| n.times { ea.call(3) } }
report("titre(), result .to_s", calls) { |n| n.times { titre.call.to_s } }
report("ea(3), need_gvl: true", calls) { |n| n.times { ea_gvl.call(3) } }
report("titre(), result .to_s, need_gvl: true", calls) { |n| n.times { titre_gvl.call.to_s } }
lib.close
