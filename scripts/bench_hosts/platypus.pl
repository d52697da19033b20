# What a call costs from Perl through FFI::Platypus: an integer call and a
# text call (a 'string' result, copied), both attached as its language page's
# program attaches them, and a call of an empty Perl sub.
#   perl platypus.pl LIBRARY CALLS  (prints "runtime<TAB>way<TAB>ns")
use strict;
use warnings;
use FFI::Platypus 2.00;
use FFI::Platypus::DL qw(dlopen RTLD_PLATYPUS_DEFAULT);
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my ($library, $calls) = @ARGV;
my $repetitions = 5;

sub per_call {
  my ($run) = @_;
  $run->(int($calls / 10));
  my @times;
  for (1 .. $repetitions) {
    my $start = clock_gettime(CLOCK_MONOTONIC);
    $run->($calls);
    push @times, (clock_gettime(CLOCK_MONOTONIC) - $start) * 1e9 / $calls;
  }
  @times = sort { $a <=> $b } @times;
  return $times[int($repetitions / 2)];
}

sub report {
  my ($way, $run) = @_;
  printf "Perl FFI::Platypus\t%s\t%.1f\n", $way, per_call($run);
}

sub noop { return $_[0] }

dlopen($library, RTLD_PLATYPUS_DEFAULT);
my $ffi = FFI::Platypus->new(api => 2, lib => $library);
$ffi->attach(ea => ['int'] => 'int');
$ffi->attach(titre => [] => 'string');
$| = 1;
report('no-op: an empty Perl sub', sub { noop(3) for 1 .. $_[0] });
report('ea(3)', sub { ea(3) for 1 .. $_[0] });
report("titre(), 'string' result", sub { my $t; $t = titre() for 1 .. $_[0] });
