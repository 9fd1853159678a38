// Times the reference Java Fast Infoset decoder (Debian's
// libfastinfoset-java, SAX with handlers that do nothing) on our writer's
// documents and on the documents its own encoder makes of the same text.
//
//   FIJavaDecode ROUNDS TEXT FI [TEXT FI]...
//
// Each pair is a document's text form and our Fast Infoset form of the same
// tree. The peer's own form is made from the text with its SAX serializer at
// its default settings. Both are decoded in turn, after five warm-up rounds,
// with a collection before each decode; the table gives the medians.

import com.sun.xml.fastinfoset.sax.SAXDocumentParser;
import com.sun.xml.fastinfoset.sax.SAXDocumentSerializer;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import javax.xml.parsers.SAXParser;
import javax.xml.parsers.SAXParserFactory;
import org.xml.sax.helpers.DefaultHandler;

public class FIJavaDecode {
    static byte[] encodeWithPeer(byte[] xml) throws Exception {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        SAXDocumentSerializer serializer = new SAXDocumentSerializer();
        serializer.setOutputStream(out);
        SAXParserFactory factory = SAXParserFactory.newInstance();
        factory.setNamespaceAware(true);
        SAXParser parser = factory.newSAXParser();
        parser.setProperty("http://xml.org/sax/properties/lexical-handler", serializer);
        parser.parse(new ByteArrayInputStream(xml), serializer);
        return out.toByteArray();
    }

    static double decode(byte[] document) throws Exception {
        System.gc();
        long start = System.nanoTime();
        SAXDocumentParser parser = new SAXDocumentParser();
        parser.setContentHandler(new DefaultHandler());
        parser.parse(new ByteArrayInputStream(document));
        return (System.nanoTime() - start) / 1e6;
    }

    static double median(List<Double> values) {
        List<Double> sorted = new ArrayList<>(values);
        Collections.sort(sorted);
        int n = sorted.size();
        return n % 2 == 1 ? sorted.get(n / 2) : (sorted.get(n / 2 - 1) + sorted.get(n / 2)) / 2;
    }

    public static void main(String[] args) throws Exception {
        int rounds = Integer.parseInt(args[0]);
        System.out.println("| document | ours MB | peer's MB | ours ms | peer's ms | ours / peer's |");
        System.out.println("|---|---|---|---|---|---|");
        for (int i = 1; i + 1 < args.length; i += 2) {
            byte[] ours = Files.readAllBytes(Paths.get(args[i + 1]));
            byte[] peer = encodeWithPeer(Files.readAllBytes(Paths.get(args[i])));
            for (int w = 0; w < 5; ++w) {
                decode(ours);
                decode(peer);
            }
            List<Double> oursMs = new ArrayList<>();
            List<Double> peerMs = new ArrayList<>();
            for (int r = 0; r < rounds; ++r) {
                oursMs.add(decode(ours));
                peerMs.add(decode(peer));
            }
            System.out.printf("| %s | %.2f | %.2f | %.1f | %.1f | %.2f |%n", Paths.get(args[i + 1]).getFileName(),
                              ours.length / 1048576.0, peer.length / 1048576.0, median(oursMs), median(peerMs),
                              median(oursMs) / median(peerMs));
        }
    }
}
