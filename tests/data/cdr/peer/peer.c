/* Recording peer: writes the samples listed in recorded-values.txt with Cyclone DDS, or reads them back and prints
 * each one on a line of its own; "dispose" disposes a PlainSample instance that was never written (key larger than
 * 16 bytes), so that readers see a dispose whose key they cannot know from earlier samples.
 * Usage: peer pub|sub|dispose <domain> <xcdr1|xcdr2> [seconds to read, sub only; default 8]
 * Run only inside a private network namespace (see ../record.sh). Every wait is bounded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "dds/dds.h"
#include "PeerTypes.h"

#define CHECK(x) do { if ((x) < 0) { fprintf(stderr, "%s failed: %s\n", #x, dds_strretcode(x)); exit(2); } } while (0)

static dds_entity_t make_writer(dds_entity_t pp, const dds_topic_descriptor_t *desc, const char *name,
                                dds_data_representation_id_t repr, int pub)
{
  dds_entity_t tp = dds_create_topic(pp, desc, name, NULL, NULL);
  CHECK(tp);
  dds_qos_t *qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
  dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  dds_qset_data_representation(qos, 1, &repr);
  dds_entity_t e = pub ? dds_create_writer(pp, tp, qos, NULL) : dds_create_reader(pp, tp, qos, NULL);
  dds_delete_qos(qos);
  if (e < 0) /* Cyclone 0.10 refuses XCDR1 for appendable and mutable types */
    fprintf(stderr, "%s not available in this representation: %s\n", name, dds_strretcode(e));
  return e < 0 ? 0 : e;
}

static void wait_matched(dds_entity_t wr)
{
  for (int i = 0; i < 100; i++) {
    dds_publication_matched_status_t st;
    CHECK(dds_get_publication_matched_status(wr, &st));
    if (st.current_count > 0) {
      /* The reader may match this writer later than this writer matched it; a volatile reader that matches after
         the first samples were sent takes them for ones it need not receive. */
      dds_sleepfor(DDS_MSECS(500));
      return;
    }
    dds_sleepfor(DDS_MSECS(100));
  }
  fprintf(stderr, "no reader matched\n");
  exit(3);
}

static void write_appendable(dds_entity_t wr)
{
  peer_Inner inners[2] = { { -7, "first" }, { 300, "" } };
  peer_AppendableSample s;
  memset(&s, 0, sizeof s);
  s.id = 1;
  s.name = "appendable one";
  s.inner.a = 12;
  s.inner.b = "inner";
  s.sentinel1 = 0xA1;
  s.inners._length = s.inners._maximum = 2;
  s.inners._buffer = inners;
  s.sentinel2 = 0xA2;
  s.choice._d = -5;
  s.choice._u.negative = -123456;
  s.sentinel3 = 0xA3;
  s.values[0] = 1.5; s.values[1] = -2.25; s.values[2] = 1e300;
  s.big = -9000000000LL;
  s.color = peer_BLUE;
  s.sentinel4 = 0xA4;
  CHECK(dds_write(wr, &s));

  s.id = 2;
  s.name = "";
  s.inners._length = 0;
  s.choice._d = 2;
  s.choice._u.text = "two";
  s.color = peer_GREEN;
  CHECK(dds_write(wr, &s));

  s.id = 3;
  s.choice._d = 7;
  s.choice._u.otherwise = 0.125;
  CHECK(dds_write(wr, &s));

  s.choice._d = 3;
  s.choice._u.point.x = 10;
  s.choice._u.point.y = -20;
  s.id = 4;
  CHECK(dds_write(wr, &s));
  CHECK(dds_dispose(wr, &s));
}

static void write_mutable(dds_entity_t wr)
{
  int32_t numbers[3] = { 1, -2, 2147483647 };
  int32_t maybe = 42;
  peer_Inner inner = { 5, "optional inner" };
  peer_MutableSample s;
  memset(&s, 0, sizeof s);
  s.id = 10;
  s.maybe_long = &maybe;
  s.maybe_text = "present";
  s.choice._d = 1;
  s.choice._u.text = "one";
  s.maybe_inner = &inner;
  s.numbers._length = s.numbers._maximum = 3;
  s.numbers._buffer = numbers;
  s.big = 18446744073709551615ULL;
  s.sentinel = 0xB1;
  CHECK(dds_write(wr, &s));

  s.id = 11;
  s.maybe_long = NULL;
  s.maybe_text = NULL;
  s.maybe_inner = NULL;
  s.choice._d = -5;
  s.choice._u.negative = 5;
  s.numbers._length = 0;
  s.big = 1;
  CHECK(dds_write(wr, &s));
  CHECK(dds_dispose(wr, &s));
}

static void write_final(dds_entity_t wr)
{
  int32_t maybe = -1;
  double d = 3.25;
  peer_FinalSample s;
  memset(&s, 0, sizeof s);
  s.id = 20;
  s.maybe_long = &maybe;
  s.text = "final";
  s.maybe_double = &d;
  s.points[0].x = 1; s.points[0].y = 2; s.points[1].x = 3; s.points[1].y = 4;
  s.sentinel = 0xC1;
  CHECK(dds_write(wr, &s));

  s.id = 21;
  s.maybe_long = NULL;
  s.maybe_double = NULL;
  s.text = "";
  CHECK(dds_write(wr, &s));
  CHECK(dds_unregister_instance(wr, &s));
}

static void write_plain(dds_entity_t wr)
{
  peer_Point points[2] = { { 7, 8 }, { -9, 10 } };
  peer_PlainSample s;
  memset(&s, 0, sizeof s);
  s.id = 30;
  s.name = "plain";
  s.choice._d = 3;
  s.choice._u.point.x = 100;
  s.choice._u.point.y = 200;
  s.sentinel1 = 0xD1;
  s.color = peer_GREEN;
  s.points._length = s.points._maximum = 2;
  s.points._buffer = points;
  s.sentinel2 = 0xD2;
  s.letters[0] = 'x'; s.letters[1] = 'y'; s.letters[2] = 'z';
  s.flag = true;
  s.small = 65535;
  s.ratio = -0.5f;
  s.big = 1234567890123LL;
  s.sentinel3 = 0xD3;
  CHECK(dds_write(wr, &s));

  s.id = 31;
  s.name = "a key name longer than sixteen bytes";
  s.choice._d = -5;
  s.choice._u.negative = -1;
  s.points._length = 0;
  s.flag = false;
  CHECK(dds_write(wr, &s));
  CHECK(dds_dispose(wr, &s));
}

static void print_inner(const peer_Inner *inner)
{
  printf("{%d,\"%s\"}", inner->a, inner->b);
}

static void print_choice(const peer_Choice *c)
{
  printf(" choice._d=%d", c->_d);
  switch (c->_d) {
  case -5: printf(" choice.negative=%d", c->_u.negative); break;
  case 1: case 2: printf(" choice.text=\"%s\"", c->_u.text); break;
  case 3: printf(" choice.point={%d,%d}", c->_u.point.x, c->_u.point.y); break;
  default: printf(" choice.otherwise=%.17g", c->_u.otherwise); break;
  }
}

static void print_appendable(const void *sample)
{
  const peer_AppendableSample *s = sample;
  printf("AppendableSample id=%d name=\"%s\" inner=", s->id, s->name);
  print_inner(&s->inner);
  printf(" sentinel1=%u inners=[", s->sentinel1);
  for (uint32_t i = 0; i < s->inners._length; i++) {
    printf(i ? "," : "");
    print_inner(&s->inners._buffer[i]);
  }
  printf("] sentinel2=%u", s->sentinel2);
  print_choice(&s->choice);
  printf(" sentinel3=%u values=[%.17g,%.17g,%.17g] big=%lld color=%d sentinel4=%u\n", s->sentinel3, s->values[0],
         s->values[1], s->values[2], (long long) s->big, (int) s->color, s->sentinel4);
}

static void print_mutable(const void *sample)
{
  const peer_MutableSample *s = sample;
  printf("MutableSample id=%d", s->id);
  if (s->maybe_long)
    printf(" maybe_long=%d", *s->maybe_long);
  if (s->maybe_text)
    printf(" maybe_text=\"%s\"", s->maybe_text);
  print_choice(&s->choice);
  if (s->maybe_inner) {
    printf(" maybe_inner=");
    print_inner(s->maybe_inner);
  }
  printf(" numbers=[");
  for (uint32_t i = 0; i < s->numbers._length; i++)
    printf(i ? ",%d" : "%d", s->numbers._buffer[i]);
  printf("] big=%llu sentinel=%u\n", (unsigned long long) s->big, s->sentinel);
}

static void print_final(const void *sample)
{
  const peer_FinalSample *s = sample;
  printf("FinalSample id=%d text=\"%s\" sentinel=%u\n", s->id, s->text, s->sentinel);
}

static void print_plain(const void *sample)
{
  const peer_PlainSample *s = sample;
  printf("PlainSample id=%d name=\"%s\" sentinel3=%u\n", s->id, s->name, s->sentinel3);
}

/* Reads until `seconds` have passed, printing every valid sample; stdout is flushed per line. */
static void read_and_print(dds_entity_t pp, dds_entity_t readers[4], void (*prints[4])(const void *), int seconds)
{
  dds_entity_t ws = dds_create_waitset(pp);
  CHECK(ws);
  for (int i = 0; i < 4; i++)
    if (readers[i])
      CHECK(dds_waitset_attach(ws, dds_create_readcondition(readers[i], DDS_ANY_STATE), i));
  setvbuf(stdout, NULL, _IOLBF, 0);
  dds_time_t end = dds_time() + DDS_SECS(seconds);
  while (dds_time() < end) {
    dds_attach_t triggered[4];
    if (dds_waitset_wait_until(ws, triggered, 4, end) <= 0)
      continue;
    for (int i = 0; i < 4; i++) {
      if (!readers[i])
        continue;
      void *samples[8] = { NULL };
      dds_sample_info_t infos[8];
      int n = dds_take(readers[i], samples, infos, 8, 8);
      for (int k = 0; k < n; k++)
        if (infos[k].valid_data)
          prints[i](samples[k]);
      if (n > 0)
        dds_return_loan(readers[i], samples, n);
    }
  }
}

static void dispose_unseen(dds_entity_t wr)
{
  peer_PlainSample s;
  memset(&s, 0, sizeof s);
  s.id = 32;
  s.name = "a never written key, longer than sixteen bytes";
  CHECK(dds_dispose(wr, &s));
}

int main(int argc, char **argv)
{
  if (argc != 4 && !(argc == 5 && strcmp(argv[1], "sub") == 0)) {
    fprintf(stderr, "usage: peer pub|sub|dispose <domain> xcdr1|xcdr2 [seconds]\n");
    return 1;
  }
  int pub = strcmp(argv[1], "pub") == 0 || strcmp(argv[1], "dispose") == 0;
  dds_data_representation_id_t repr =
    strcmp(argv[3], "xcdr1") == 0 ? DDS_DATA_REPRESENTATION_XCDR1 : DDS_DATA_REPRESENTATION_XCDR2;
  dds_entity_t pp = dds_create_participant((dds_domainid_t) atoi(argv[2]), NULL, NULL);
  CHECK(pp);
  dds_entity_t a = make_writer(pp, &peer_AppendableSample_desc, "AppendableTopic", repr, pub);
  dds_entity_t m = make_writer(pp, &peer_MutableSample_desc, "MutableTopic", repr, pub);
  dds_entity_t f = make_writer(pp, &peer_FinalSample_desc, "FinalTopic", repr, pub);
  dds_entity_t p = make_writer(pp, &peer_PlainSample_desc, "PlainTopic", repr, pub);
  if (strcmp(argv[1], "dispose") == 0) {
    if (!p)
      return 2;
    wait_matched(p);
    dispose_unseen(p);
    dds_sleepfor(DDS_SECS(2)); /* let reliable delivery finish */
  } else if (pub) {
    dds_entity_t writers[4] = { a, m, f, p };
    void (*writes[4])(dds_entity_t) = { write_appendable, write_mutable, write_final, write_plain };
    for (int i = 0; i < 4; i++)
      if (writers[i]) {
        wait_matched(writers[i]);
        writes[i](writers[i]);
      }
    dds_sleepfor(DDS_SECS(2)); /* let reliable delivery finish */
  } else {
    dds_entity_t readers[4] = { a, m, f, p };
    void (*prints[4])(const void *) = { print_appendable, print_mutable, print_final, print_plain };
    read_and_print(pp, readers, prints, argc == 5 ? atoi(argv[4]) : 8);
  }
  dds_delete(pp);
  return 0;
}
